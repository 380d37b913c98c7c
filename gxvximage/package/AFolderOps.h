// AFolderOps: the few folder chores of package saving, spoken through the Windows ANSI calls so
// that every one of them can fail the way a real disk does. A failed operation says what failed
// and where, with the system's reason.
#pragma once

#include "status/Expected.h"
#include "win/WinTypes.h"

#include <string>

class AFolderOps {
public:
    enum class Kind {
        Missing,
        File,
        Folder,
        Unknown
    };

    // What lies at path, or why it cannot be examined: callers must then not assume that
    // nothing is there.
    static gxv::Expected<Kind> examine(const std::string& path);
    // As examine(), Unknown when the path cannot be examined.
    static Kind probe(const std::string& path);

    // Deletes one file. A failure is tried once more before it is reported: on Windows a
    // scanner or indexer often holds a fresh file for a moment.
    static gxv::Status deleteFile(const std::string& path);

    // Deletes folder path with every file and folder inside it (symbolic links are deleted,
    // never followed). A path that does not exist counts as removed. Two passes, for the same
    // reason as deleteFile.
    static gxv::Status removeTree(const std::string& path);

    // parent + separator + name, with the separator that parent already uses.
    static std::string join(const std::string& parent, const std::string& name);

    // A short description of a Windows error code: "access denied (error 5)".
    static std::string describe(DWORD error);

private:
    static bool clearFolderOnce(const std::string& path);
};
