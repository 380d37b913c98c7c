/*
 * Wraps the Windows ANSI file calls used by package saving, and reports each failure as a message
 * that names the path and the system's reason. examine and probe classify what lies at a path.
 * deleteFile and removeTree treat a path that is already gone as success and retry once.
 * removeTree empties the folder through clearFolderOnce, then uses RemoveDirectoryA as the real
 * test of success, because that call only removes an empty folder.
 */
#include "package/AFolderOps.h"

#include "host/core/AFilePath.h"
#include "win/WinFileSystem.h"

#include <cstring>

namespace {

// FindFirstFileA/FindNextFileA report the "." and ".." entries. Recursing into them would climb
// out of the folder.
bool isSelfOrParent(const char* name)
{
    return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0;
}

// Either code means nothing is at the path: a missing file, or a missing folder somewhere along
// the path.
bool isMissingError(DWORD error)
{
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

}  // namespace

// For example, describe(5) gives "access denied (error 5)", and an unlisted code such as 1234
// gives "system error (error 1234)".
std::string AFolderOps::describe(DWORD error)
{
    const char* text = nullptr;
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
        text = "file not found";
        break;
    case ERROR_PATH_NOT_FOUND:
        text = "folder not found";
        break;
    case ERROR_ACCESS_DENIED:
        text = "access denied";
        break;
    case ERROR_NOT_ENOUGH_MEMORY:
        text = "not enough memory";
        break;
    case ERROR_INVALID_DRIVE:
        text = "no such drive";
        break;
    case ERROR_NOT_SAME_DEVICE:
        text = "not the same device";
        break;
    case ERROR_WRITE_PROTECT:
        text = "the medium is write-protected";
        break;
    case ERROR_WRITE_FAULT:
        text = "write fault";
        break;
    case ERROR_READ_FAULT:
        text = "read fault";
        break;
    case ERROR_SHARING_VIOLATION:
        text = "the file is in use";
        break;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        text = "it already exists";
        break;
    case ERROR_DISK_FULL:
        text = "the disk is full";
        break;
    case ERROR_INVALID_NAME:
        text = "the name is not valid";
        break;
    case ERROR_DIR_NOT_EMPTY:
        text = "the folder is not empty";
        break;
    case ERROR_FILENAME_EXCED_RANGE:
        text = "the path is too long";
        break;
    case ERROR_DIRECTORY:
        text = "not a folder";
        break;
    default:
        break;
    }
    std::string result = text ? text : "system error";
    return result + " (error " + std::to_string(error) + ")";
}

std::string AFolderOps::join(const std::string& parent, const std::string& name)
{
    // The separator comes from AFilePath's +=, not from this function.
    AFilePath path(parent);
    path += name;
    return path.str();
}

gxv::Expected<AFolderOps::Kind> AFolderOps::examine(const std::string& path)
{
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES)
        return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? Kind::Folder : Kind::File;
    // GetLastError is read straight after the failed call, before any other call can overwrite it.
    const DWORD error = GetLastError();
    if (isMissingError(error))
        return Kind::Missing;
    // Any other failure, such as access denied, is an error rather than Missing, so that callers
    // never take an unreadable path for an empty one.
    return gxv::Status::failure("cannot examine " + path + ": " + describe(error));
}

AFolderOps::Kind AFolderOps::probe(const std::string& path)
{
    const gxv::Expected<Kind> kind = examine(path);
    // The reason for the failure is dropped here. Callers that need it use examine.
    return kind ? *kind : Kind::Unknown;
}

gxv::Status AFolderOps::deleteFile(const std::string& path)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        // A file that is already gone counts as deleted, so two removers racing for the same file
        // both succeed.
        if (DeleteFileA(path.c_str()) || isMissingError(GetLastError()))
            return {};
    }
    // The reported reason comes from the second DeleteFileA attempt.
    return gxv::Status::failure("cannot delete " + path + ": " + describe(GetLastError()));
}

bool AFolderOps::clearFolderOnce(const std::string& path)
{
    WIN32_FIND_DATAA found;
    // "*.*" matches every entry, including names without a dot.
    HANDLE search = FindFirstFileA(join(path, "*.*").c_str(), &found);
    // A folder that cannot be listed reports false. removeTree ignores this result and lets
    // RemoveDirectoryA decide.
    if (search == INVALID_HANDLE_VALUE)
        return false;
    bool cleared = true;
    do {
        // Inside a do-while, continue jumps to the condition, so FindNextFileA still advances past
        // "." and "..".
        if (isSelfOrParent(found.cFileName))
            continue;
        const std::string entry = join(path, found.cFileName);
        // A directory that is a reparse point (a link or junction) is not entered. It goes to
        // DeleteFileA like a file, so the folder it points to is never emptied.
        const bool isFolder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                              !(found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
        if (isFolder) {
            // The children must be gone before RemoveDirectoryA, which fails on a folder that
            // still has entries. A failure is noted, and the loop goes on to clear as much as it
            // can.
            if (!clearFolderOnce(entry) || !RemoveDirectoryA(entry.c_str()))
                cleared = false;
        } else if (!DeleteFileA(entry.c_str())) {
            cleared = false;
        }
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return cleared;
}

gxv::Status AFolderOps::removeTree(const std::string& path)
{
    if (path.empty())
        return gxv::Status::failure("no folder given to remove");
    DWORD error = ERROR_SUCCESS;
    for (int pass = 0; pass < 2; ++pass) {
        // The result is ignored. Whether the folder could be removed is the only test that counts.
        clearFolderOnce(path);
        if (RemoveDirectoryA(path.c_str()))
            return {};
        error = GetLastError();
        // A missing folder counts as removed on either pass, including when another program
        // deleted it in between.
        if (isMissingError(error))
            return {};
    }
    // The reason reported is the error from the second pass.
    return gxv::Status::failure("cannot remove folder " + path + ": " + describe(error));
}
