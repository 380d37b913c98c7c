/*
 * Edits the path text with its own string helpers that treat both '/' and '\' as separators and
 * never cut into the root that rootLength measures. Component edits (+=, --, setFileName and the
 * extension calls) rewrite m_path in place, while getNativePath produces the POSIX form that
 * GetFullPath, exists and isDirectory hand to std::filesystem with error codes.
 */
#include "host/core/AFilePath.h"

#include <cctype>
#include <filesystem>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

bool isSeparator(char c)
{
    return c == '/' || c == '\\';
}

bool hasDrive(const std::string& p)
{
    return p.size() >= 2 && std::isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':';
}

// Length of the part that no component operation may remove: "/", "C:\", "C:" or the
// leading separators of a UNC name.
size_t rootLength(const std::string& p)
{
    // For example "C:\a" gives 3, "C:a" gives 2, "\\server" gives 2, "/a" gives 1 and "a" gives 0.
    if (hasDrive(p))
        return p.size() >= 3 && isSeparator(p[2]) ? 3 : 2;
    size_t n = 0;
    while (n < p.size() && isSeparator(p[n]))
        ++n;
    return n;
}

// Removes separators at the end that are not part of the root.
void dropTrailingSeparators(std::string& p)
{
    const size_t root = rootLength(p);
    while (p.size() > root && isSeparator(p.back()))
        p.pop_back();
}

// Start of the last component (after dropping trailing separators).
size_t lastComponentStart(const std::string& p)
{
    const size_t root = rootLength(p);
    size_t i = p.size();
    // Walks back to just after the last separator but never below the root: "/a/b" gives 3, "/a"
    // gives 1.
    while (i > root && !isSeparator(p[i - 1]))
        --i;
    return i;
}

char preferredSeparator(const std::string& p)
{
    // A backslash only when the path uses '\' and no '/'; a mixed path or one with no separator
    // gets '/'.
    return p.find('\\') != std::string::npos && p.find('/') == std::string::npos ? '\\' : '/';
}

// Position of the extension's dot in the last component, or npos. A name that only starts
// with a dot (".profile") has no extension.
size_t extensionDot(const std::string& p)
{
    std::string trimmed = p;
    dropTrailingSeparators(trimmed);
    const size_t start = lastComponentStart(trimmed);
    const size_t dot = trimmed.rfind('.');
    // dot <= start rejects a dot in an earlier folder ("a.b/c") and a leading dot (".profile",
    // where the dot is at the start).
    if (dot == std::string::npos || dot <= start || dot + 1 > trimmed.size())
        return std::string::npos;
    return dot;
}

}  // namespace

AFilePath& AFilePath::operator+=(const char* component)
{
    if (!component)
        return *this;
    // Leading separators of the component are skipped, so appending "/b" to "a" gives "a/b" rather
    // than an absolute path.
    while (isSeparator(*component))
        ++component;
    // An empty or separator-only component leaves the path unchanged.
    if (!*component)
        return *this;
    // No separator is added after an existing one or after a bare drive, so "C:" plus "a" gives
    // "C:a".
    if (!m_path.empty() && !isSeparator(m_path.back()) && !(hasDrive(m_path) && m_path.size() == 2))
        m_path += preferredSeparator(m_path);
    m_path += component;
    return *this;
}

AFilePath& AFilePath::operator--()
{
    // Traced: "a/b/c/" becomes "a/b/c", then "a/b/", then "a/b"; "/a" becomes "/" and keeps that
    // root.
    dropTrailingSeparators(m_path);
    m_path.erase(lastComponentStart(m_path));
    dropTrailingSeparators(m_path);
    return *this;
}

AFilePath AFilePath::operator--(int)
{
    AFilePath before(*this);
    --*this;
    return before;
}

AString AFilePath::getFileName() const
{
    std::string p = m_path;
    dropTrailingSeparators(p);
    return AString(p.substr(lastComponentStart(p)));
}

AFilePath& AFilePath::setFileName(const char* name)
{
    // A path that ends in a separator names a folder: the name goes into it.
    const bool namesFolder = !m_path.empty() && isSeparator(m_path.back());
    if (!namesFolder) {
        const size_t start = lastComponentStart(m_path);
        m_path.erase(start);
    }
    return *this += name;
}

AString AFilePath::getExtension() const
{
    const size_t dot = extensionDot(m_path);
    if (dot == std::string::npos)
        return AString();
    // The substring comes from the trimmed copy so a trailing separator is not part of the
    // extension: "a.vxv/" gives ".vxv".
    std::string p = m_path;
    dropTrailingSeparators(p);
    return AString(p.substr(dot));
}

AFilePath& AFilePath::stripExtension()
{
    const size_t dot = extensionDot(m_path);
    // The index found in the trimmed copy is also valid in m_path, since trimming only removes
    // characters at the end.
    if (dot != std::string::npos)
        m_path.erase(dot);
    return *this;
}

AFilePath AFilePath::getFolder() const
{
    AFilePath folder(*this);
    --folder;
    return folder;
}

std::string AFilePath::getNativePath() const
{
    std::string p = m_path;
    for (char& c : p) {
        if (c == '\\')
            c = '/';
    }
    // The drive is erased after the separators are converted: "C:\w" becomes "/w" and "C:a"
    // becomes the relative "a".
    if (hasDrive(p))
        p.erase(0, 2);
    // "//server/share" (a UNC name) and stray doubled roots become one root.
    while (p.size() >= 2 && p[0] == '/' && p[1] == '/')
        p.erase(0, 1);
    return p;
}

bool AFilePath::isAbsolute() const
{
    const std::string p = getNativePath();
    return !p.empty() && p[0] == '/';
}

AFilePath AFilePath::GetFullPath() const
{
    if (m_path.empty())
        return AFilePath();
    fs::path p(getNativePath());
    // A relative path is joined to the current folder, or to "/" when the current folder cannot be
    // read.
    if (!p.is_absolute()) {
        std::error_code ec;
        fs::path cwd = fs::current_path(ec);
        p = (ec ? fs::path("/") : cwd) / p;
    }
    std::string full = p.lexically_normal().string();
    // lexically_normal keeps a trailing separator for input such as "a/b/"; it is trimmed here,
    // but a lone "/" stays.
    while (full.size() > 1 && full.back() == '/')
        full.pop_back();
    return AFilePath(full);
}

bool AFilePath::exists() const
{
    if (m_path.empty())
        return false;
    std::error_code ec;
    return fs::exists(getNativePath(), ec);
}

bool AFilePath::isDirectory() const
{
    if (m_path.empty())
        return false;
    std::error_code ec;
    return fs::is_directory(getNativePath(), ec);
}

AFilePath AFilePath::makeTempPath()
{
    std::error_code ec;
    fs::path folder = fs::temp_directory_path(ec);
    if (ec)
        folder = "/tmp";
    std::string name = (folder / "gxvXXXXXX.tmp").string();
    std::vector<char> buffer(name.begin(), name.end());
    buffer.push_back('\0');
    // mkstemps replaces the six X's and keeps the 4-character ".tmp" suffix; it needs a writable
    // NUL-terminated buffer, hence the vector copy.
    const int fd = mkstemps(buffer.data(), 4);
    if (fd < 0)
        return AFilePath();
    // The descriptor is closed at once; the empty file stays on disk and holds the name.
    close(fd);
    return AFilePath(std::string(buffer.data()));
}

bool operator==(const AFilePath& a, const AFilePath& b)
{
    // Both sides go through GetFullPath, so "C:\a\..\b" equals "/b", and relative paths depend on
    // the current folder.
    return a.GetFullPath().str() == b.GetFullPath().str();
}
