/*
 * Keeps each thread's last error as a Windows code, together with the errno it came from when it
 * came from one. It also translates POSIX and std::error_code failures into the Windows codes
 * callers test. SetLastError clears the errno, so GetLastErrorText gives words only for a failure
 * set by SetLastErrorFromErrno.
 */
#include "win/WinLastError.h"

#include <cerrno>
#include <cstring>

namespace {
thread_local DWORD t_lastError = ERROR_SUCCESS;
thread_local int t_lastErrno = 0;
}  // namespace

DWORD GetLastError()
{
    return t_lastError;
}

void SetLastError(DWORD error)
{
    t_lastError = error;
    t_lastErrno = 0;
}

void SetLastErrorFromErrno(int error)
{
    t_lastError = winErrorFromErrno(error);
    t_lastErrno = error;
}

std::string GetLastErrorText()
{
    return t_lastErrno ? std::strerror(t_lastErrno) : std::string();
}

DWORD winErrorFromErrno(int error)
{
    switch (error) {
    case 0:
        return ERROR_SUCCESS;
    case ENOENT:
        return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR:
        return ERROR_ACCESS_DENIED;
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
        return ERROR_DISK_FULL;
    case EEXIST:
        return ERROR_ALREADY_EXISTS;
    case ENOTEMPTY:
        return ERROR_DIR_NOT_EMPTY;
    case EXDEV:
        return ERROR_NOT_SAME_DEVICE;
    case ENAMETOOLONG:
        return ERROR_FILENAME_EXCED_RANGE;
    case EROFS:
        return ERROR_WRITE_PROTECT;
    case EBUSY:
    case ETXTBSY:
        return ERROR_SHARING_VIOLATION;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    case EINVAL:
        return ERROR_INVALID_PARAMETER;
    case EIO:
        return ERROR_WRITE_FAULT;
    default:
        return ERROR_GEN_FAILURE;
    }
}

DWORD winErrorFromCode(const std::error_code& code)
{
    if (!code)
        return ERROR_SUCCESS;
    // Only the generic and system categories are read as errno values; a code from any other
    // category is not looked up.
    if (code.category() == std::generic_category() || code.category() == std::system_category())
        return winErrorFromErrno(code.value());
    return ERROR_GEN_FAILURE;
}

DWORD winMissingPathError(const std::filesystem::path& path)
{
    std::error_code ec;
    const std::filesystem::path parent = path.parent_path();
    // A bare name such as "a.txt" has an empty parent and is therefore taken as a missing file.
    if (!parent.empty() && !std::filesystem::is_directory(parent, ec))
        return ERROR_PATH_NOT_FOUND;
    return ERROR_FILE_NOT_FOUND;
}
