// WinLastError: the calling thread's last error, as every call of this layer leaves it, and the
// translation of POSIX failures into the Windows codes that callers test for.
#pragma once

#include "win/WinTypes.h"

#include <filesystem>
#include <string>
#include <system_error>

// The error left by the last failing call of this layer on this thread.
DWORD GetLastError();
// Sets the thread's last error; calls that succeed leave it as it was, as on Windows.
void SetLastError(DWORD error);
// A stand-in's failing answer: the thread's last error set to error and `answer` (FALSE,
// INVALID_HANDLE_VALUE, ...) given back, so that every call fails the same way.
template <class Answer>
Answer failWith(DWORD error, Answer answer)
{
    SetLastError(error);
    return answer;
}
inline BOOL failWith(DWORD error)
{
    return failWith<BOOL>(error, FALSE);
}
// Sets it from a failure the C library reported in errno, keeping the system's own words for
// it, which a Windows code alone loses (a full disk and a file size limit share one code).
void SetLastErrorFromErrno(int error);
// The system's words for the thread's last error when it came from errno; empty otherwise.
std::string GetLastErrorText();

// The Windows code for a failure the standard library reported (ENOSPC -> ERROR_DISK_FULL, ...).
DWORD winErrorFromCode(const std::error_code& code);
// The Windows code for an errno value.
DWORD winErrorFromErrno(int error);
// The code for a path that does not exist: ERROR_PATH_NOT_FOUND when even its folder is missing,
// ERROR_FILE_NOT_FOUND otherwise.
DWORD winMissingPathError(const std::filesystem::path& path);
