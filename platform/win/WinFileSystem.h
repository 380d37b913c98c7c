// WinFileSystem: the Windows ANSI file-system calls that the package code uses (temporary names,
// folders, finding, moving and deleting files), with Windows results and error codes, over
// std::filesystem. Paths may be given in Windows form; WinPath.h says how they are mapped.
// Each call reports failure as Windows does (FALSE, 0, INVALID_HANDLE_VALUE or -1) and leaves the
// reason in GetLastError(); each can be made to fail on purpose through WinFaultInjector.
#pragma once

#include "win/WinLastError.h"
#include "win/WinTypes.h"

struct FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};

// One entry found by FindFirstFileA/FindNextFileA.
struct WIN32_FIND_DATAA {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;  // 100 ns ticks since 1601-01-01 UTC, as on Windows
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    char cFileName[MAX_PATH];
    char cAlternateFileName[14];  // always empty: there are no short names here
};

struct SECURITY_ATTRIBUTES;  // accepted and ignored

// Writes the temporary folder (TMPDIR or /tmp), ending in a separator, into buffer. Returns its
// length without the terminating zero, or the size the buffer needs when it is too small, or 0.
DWORD GetTempPathA(DWORD bufferLength, char* buffer);

// Forms folder\<first three characters of prefix><hex number>.tmp into buffer (MAX_LONG_PATH chars),
// in native form. With unique == 0 the number is chosen so that the file does not exist yet and
// the empty file is created, atomically, so two callers never get the same name; otherwise the
// name is only formed from the low 16 bits of unique. Returns the number used, 0 on failure.
UINT GetTempFileNameA(const char* folder, const char* prefix, UINT unique, char* buffer);

// Deletes one file (or symbolic link). A folder is refused with ERROR_ACCESS_DENIED.
BOOL DeleteFileA(const char* path);
// Same as DeleteFileA with the C runtime's result: 0, or -1 with errno set.
int _unlink(const char* path);

// Creates one folder; its parent must exist. An existing name fails with ERROR_ALREADY_EXISTS.
BOOL CreateDirectoryA(const char* path, SECURITY_ATTRIBUTES* security);
// Removes one empty folder; a folder with entries fails with ERROR_DIR_NOT_EMPTY.
BOOL RemoveDirectoryA(const char* path);

// Starts a search of folder\pattern, where the pattern's * and ? match case-insensitively and
// "*.*" matches every name. The entries are read when the search starts, so files may be deleted
// while it runs. A listing of a folder returns "." and ".." first, as Windows does. Names that do
// not fit cFileName are skipped rather than truncated into a different name.
HANDLE FindFirstFileA(const char* pattern, WIN32_FIND_DATAA* found);
// The next entry; FALSE with ERROR_NO_MORE_FILES at the end.
BOOL FindNextFileA(HANDLE search, WIN32_FIND_DATAA* found);
// Ends a search and frees it.
BOOL FindClose(HANDLE search);

// Moves (renames) a file or folder. With MOVEFILE_REPLACE_EXISTING an existing file at the
// target is replaced (never a folder). A move onto itself succeeds and changes nothing. Across
// file systems the file is copied beside the target under a temporary name, renamed into place
// and only then deleted at the source, whether or not MOVEFILE_COPY_ALLOWED is given: our
// temporary folder often lies on another file system than the documents. A failed copy leaves
// source and target as they were.
BOOL MoveFileExA(const char* from, const char* to, DWORD flags);

// FILE_ATTRIBUTE_DIRECTORY, _READONLY (no write permission), _HIDDEN (name starts with a dot),
// _NORMAL for a plain file; INVALID_FILE_ATTRIBUTES when the path cannot be examined.
DWORD GetFileAttributesA(const char* path);
