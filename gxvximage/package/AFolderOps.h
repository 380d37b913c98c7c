// AFolderOps: the few folder chores of package saving, spoken through the Windows ANSI calls so
// that every one of them can fail the way a real disk does. Each operation says in `why` what
// failed and where, with the system's reason.
#pragma once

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

    // What lies at path. Unknown when the path cannot be examined (the reason goes to why):
    // callers must then not assume that nothing is there.
    static Kind probe(const std::string& path, std::string* why = nullptr);

    // Deletes one file. A failure is tried once more before it is reported: on Windows a
    // scanner or indexer often holds a fresh file for a moment.
    static bool deleteFile(const std::string& path, std::string* why = nullptr);

    // Deletes folder path with every file and folder inside it (symbolic links are deleted,
    // never followed). A path that does not exist counts as removed. Two passes, for the same
    // reason as deleteFile.
    static bool removeTree(const std::string& path, std::string* why = nullptr);

    // Moves one file with MoveFileExA and flags, saying what failed.
    static bool moveFile(const std::string& from, const std::string& to, DWORD flags, std::string& why);

    // parent + separator + name, with the separator that parent already uses.
    static std::string join(const std::string& parent, const std::string& name);

    // A short description of a Windows error code: "access denied (error 5)".
    static std::string describe(DWORD error);

private:
    static bool clearFolderOnce(const std::string& path);
};
