// AFilePath: a file or folder path as the host passes it around. The text is kept as it was
// given, so a path entered or stored in Windows form shows and stores unchanged; every
// component operation accepts both '\' and '/' as separators.
//
// Windows-form paths map onto this file system as follows (GetFullPath, getNativePath and the
// file-system queries):
//   - every '\' becomes '/';
//   - a drive prefix "X:" followed by a separator is dropped, leaving a path from the root,
//     so "C:\work\a.vxv" is "/work/a.vxv";
//   - a drive prefix without a separator ("C:a.vxv") is dropped and the rest is relative to the
//     current folder;
//   - a UNC prefix "\\server\share" becomes "/server/share".
#pragma once

#include "host/core/AString.h"

#include <string>

class AFilePath {
public:
    AFilePath() = default;
    AFilePath(const char* path) : m_path(path ? path : "") {}
    AFilePath(const std::string& path) : m_path(path) {}
    AFilePath(const AString& path) : m_path(path.str()) {}

    // The path text exactly as given or built.
    const std::string& str() const { return m_path; }
    const char* c_str() const { return m_path.c_str(); }
    operator const std::string&() const { return m_path; }
    operator AString() const { return AString(m_path); }
    bool IsEmpty() const { return m_path.empty(); }
    bool isEmpty() const { return m_path.empty(); }

    // Appends one component, with the separator the path already uses ('/' by default).
    AFilePath& operator+=(const char* component);
    AFilePath& operator+=(const std::string& component) { return *this += component.c_str(); }
    AFilePath& operator+=(const AString& component) { return *this += component.c_str(); }
    AFilePath operator+(const char* component) const
    {
        AFilePath p(*this);
        p += component;
        return p;
    }
    // Drops the last component: "a/b/c.vxv" becomes "a/b", "/a" becomes "/", "a" becomes "".
    AFilePath& operator--();
    AFilePath operator--(int);

    // The last component ("c.vxv" of "a/b/c.vxv"), empty for a root or an empty path.
    AString getFileName() const;
    // Replaces the last component by name (appends it when the path ends in a separator).
    AFilePath& setFileName(const char* name);
    // The extension of the last component with its dot (".vxv"), or empty when it has none.
    AString getExtension() const;
    // Removes the extension of the last component: "a/b.c/d.vxv" becomes "a/b.c/d".
    AFilePath& stripExtension();
    // The folder part: the path with the last component dropped.
    AFilePath getFolder() const;

    // The path in POSIX form (mapping above), not made absolute.
    std::string getNativePath() const;
    // The absolute, normalised POSIX form: no ".", "..", doubled or trailing separators.
    AFilePath GetFullPath() const;
    bool isAbsolute() const;

    bool exists() const;
    bool isDirectory() const;

    // A new, unique, empty temporary file created on disk in the system temporary folder
    // (as GetTempFileName does); the caller owns the file. An empty path when none could be
    // made.
    static AFilePath makeTempPath();

    // Paths are equal when their full normalised forms are equal.
    friend bool operator==(const AFilePath& a, const AFilePath& b);

private:
    std::string m_path;
};
