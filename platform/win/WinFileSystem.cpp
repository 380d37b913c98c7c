// Temporary names, deletion, folders and attributes. Searching and moving live in
// WinFindFile.cpp and WinMoveFile.cpp.
#include "win/WinFileSystem.h"

#include "fault/FileGate.h"
#include "win/WinFaultInjector.h"
#include "win/WinPath.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

namespace fs = std::filesystem;

namespace {

// Fails the call with the injected error, if one is armed for it.
bool injected(WinCall kind)
{
    // shouldFail has already counted the call and left the injected error in the thread's last
    // error, so callers only return their own failure value.
    return WinFaultInjector::instance().shouldFail(kind) != ERROR_SUCCESS;
}

bool isValidPrefixCharacter(char c)
{
    const unsigned char u = static_cast<unsigned char>(c);
    // The u >= 32 test runs first, so a NUL, which strchr would find as the terminator, is refused
    // before the reserved characters are searched.
    return u >= 32 && !std::strchr("\\/:*?\"<>|", c);
}

bool copyOut(const std::string& text, char* buffer, std::size_t capacity)
{
    // Room is needed for the terminating zero as well: a capacity of 10 holds at most 9
    // characters.
    if (text.size() + 1 > capacity)
        return false;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return true;
}

// Starts the search for a free number somewhere random, so that processes sharing a folder
// rarely probe the same names.
UINT randomStart()
{
    static thread_local std::mt19937 engine{std::random_device{}()};
    // The result is never 0, which GetTempFileNameA reports as failure, and never above 0xFFFF,
    // the largest number a name can show.
    return std::uniform_int_distribution<UINT>(1, 0xFFFF)(engine);
}

int errnoFromWinError(DWORD error)
{
    // Turns the thread's last error back into errno for _unlink; any code not listed here, an
    // injected one included, becomes EIO.
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
        return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_WRITE_PROTECT:
        return EACCES;
    case ERROR_INVALID_NAME:
    case ERROR_INVALID_PARAMETER:
        return EINVAL;
    case ERROR_FILENAME_EXCED_RANGE:
        return ENAMETOOLONG;
    default:
        return EIO;
    }
}

}  // namespace

DWORD GetTempPathA(DWORD bufferLength, char* buffer)
{
    std::error_code ec;
    std::string folder = fs::temp_directory_path(ec).string();
    if (ec)
        return failWith(winErrorFromCode(ec), 0);
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    // The terminating zero is counted: for "/tmp/" needed is 6, which a short or null buffer gets
    // back, while a filled buffer gets 5.
    const DWORD needed = static_cast<DWORD>(folder.size() + 1);
    if (!buffer || bufferLength < needed)
        return needed;
    copyOut(folder, buffer, bufferLength);
    return needed - 1;
}

UINT GetTempFileNameA(const char* folder, const char* prefix, UINT unique, char* buffer)
{
    if (!folder || !buffer)
        return failWith(ERROR_INVALID_PARAMETER);
    if (injected(WinCall::GetTempFileName))
        return 0;
    const std::optional<fs::path> nativeFolder = WinPath::toNative(folder);
    if (!nativeFolder)
        return 0;

    // Windows takes at most three characters of the prefix; a separator in them would place the
    // file outside the folder the caller named.
    const std::string shortPrefix = prefix ? std::string(prefix).substr(0, 3) : std::string();
    for (char c : shortPrefix)
        if (!isValidPrefixCharacter(c))
            return failWith(ERROR_INVALID_NAME);

    auto nameFor = [&](UINT number) {
        char name[32];
        // Only the low 16 bits appear, in upper-case hex with no leading zeros: prefix "abc" with
        // number 0x1A2B gives abc1A2B.tmp.
        std::snprintf(name, sizeof name, "%s%X.tmp", shortPrefix.c_str(), number & 0xFFFF);
        return (*nativeFolder / name).string();
    };

    // A caller-chosen number only forms the name: the folder is not checked and no file is
    // created.
    if (unique != 0) {
        if (!copyOut(nameFor(unique), buffer, MAX_LONG_PATH))
            return failWith(ERROR_BUFFER_OVERFLOW);
        return unique & 0xFFFF;
    }

    std::error_code ec;
    // The folder is checked before the loop, so a missing folder or a file in its place is
    // reported as such.
    if (!fs::is_directory(*nativeFolder, ec))
        return failWith(fs::exists(*nativeFolder, ec) ? ERROR_DIRECTORY : ERROR_PATH_NOT_FOUND);

    UINT number = randomStart();
    // Walks all 0xFFFF numbers once from the random start, wrapping to 1: a start of 0xFFFE tries
    // 0xFFFE, 0xFFFF, 1, 2 and so on.
    for (UINT attempt = 0; attempt < 0xFFFF; ++attempt, number = number % 0xFFFF + 1) {
        const std::string candidate = nameFor(number);
        // The length is checked before the file is made, so the copy into buffer further down
        // always fits.
        if (candidate.size() + 1 > MAX_LONG_PATH)
            return failWith(ERROR_BUFFER_OVERFLOW);
        // "x" makes the creation exclusive: an existing file is never reused.
        std::FILE* file = gxv_fault::gatedFopen(candidate.c_str(), "wx");
        if (!file) {
            if (errno == EEXIST)
                continue;
            return failWith(winErrorFromErrno(errno));
        }
        if (std::fclose(file) != 0) {
            const DWORD error = winErrorFromErrno(errno);
            // The file is removed again so that no empty file is left under a name the caller
            // never receives.
            gxv_fault::gatedRemove(candidate, ec);
            return failWith(error);
        }
        copyOut(candidate, buffer, MAX_LONG_PATH);
        return number;
    }
    return failWith(ERROR_FILE_EXISTS);
}

namespace {

// The common body of DeleteFileA and _unlink; sets the last error on failure.
bool deleteOneFile(const char* path, WinCall kind)
{
    if (!path)
        return failWith(ERROR_INVALID_PARAMETER);
    if (injected(kind))
        return false;
    const std::optional<fs::path> native = WinPath::toNative(path);
    if (!native)
        return false;
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(*native, ec);
    // symlink_status does not follow links, so a link is deleted itself and a dangling link still
    // counts as present.
    if (!fs::exists(status))
        return failWith(winMissingPathError(*native));
    if (fs::is_directory(status))
        return failWith(ERROR_ACCESS_DENIED);
    // A false result with no error code means the entry went away after the check, which is
    // reported as not found.
    if (!gxv_fault::gatedRemove(*native, ec))
        return failWith(ec ? winErrorFromCode(ec) : ERROR_FILE_NOT_FOUND);
    return true;
}

}  // namespace

BOOL DeleteFileA(const char* path)
{
    return deleteOneFile(path, WinCall::DeleteFile) ? TRUE : FALSE;
}

int _unlink(const char* path)
{
    if (deleteOneFile(path, WinCall::Unlink))
        return 0;
    errno = errnoFromWinError(GetLastError());
    return -1;
}

BOOL CreateDirectoryA(const char* path, SECURITY_ATTRIBUTES*)
{
    if (!path)
        return failWith(ERROR_INVALID_PARAMETER);
    if (injected(WinCall::CreateDirectory))
        return FALSE;
    const std::optional<fs::path> native = WinPath::toNative(path);
    if (!native)
        return FALSE;
    std::error_code ec;
    // Any existing entry, a dangling link included, is refused before the parent is examined.
    if (fs::exists(fs::symlink_status(*native, ec)))
        return failWith(ERROR_ALREADY_EXISTS);
    if (!fs::is_directory(native->parent_path(), ec))
        return failWith(ERROR_PATH_NOT_FOUND);
    if (!gxv_fault::gatedCreateDirectory(*native, ec))
        return failWith(ec ? winErrorFromCode(ec) : ERROR_ALREADY_EXISTS);
    return TRUE;
}

BOOL RemoveDirectoryA(const char* path)
{
    if (!path)
        return failWith(ERROR_INVALID_PARAMETER);
    if (injected(WinCall::RemoveDirectory))
        return FALSE;
    const std::optional<fs::path> native = WinPath::toNative(path);
    if (!native)
        return FALSE;
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(*native, ec);
    if (!fs::exists(status))
        return failWith(winMissingPathError(*native));
    // The status is tested without following links, so a link to a folder is refused with
    // ERROR_DIRECTORY rather than removed.
    if (!fs::is_directory(status))
        return failWith(ERROR_DIRECTORY);
    if (!fs::is_empty(*native, ec))
        return failWith(ec ? winErrorFromCode(ec) : ERROR_DIR_NOT_EMPTY);
    if (!gxv_fault::gatedRemove(*native, ec))
        return failWith(winErrorFromCode(ec));
    return TRUE;
}

DWORD GetFileAttributesA(const char* path)
{
    if (!path)
        return failWith(ERROR_INVALID_PARAMETER, INVALID_FILE_ATTRIBUTES);
    if (injected(WinCall::GetFileAttributes))
        return INVALID_FILE_ATTRIBUTES;
    const std::optional<fs::path> native = WinPath::toNative(path);
    if (!native)
        return INVALID_FILE_ATTRIBUTES;
    struct stat about {};
    // stat follows links, so a link reports what it points to; a missing entry still tells a
    // missing folder from a missing file.
    if (gxv_fault::gatedStat(native->c_str(), about) != 0)
        return failWith(errno != ENOENT ? winErrorFromErrno(errno) : winMissingPathError(*native),
                        INVALID_FILE_ATTRIBUTES);
    DWORD attributes = 0;
    if (S_ISDIR(about.st_mode))
        attributes |= FILE_ATTRIBUTE_DIRECTORY;
    if ((about.st_mode & S_IWUSR) == 0)
        attributes |= FILE_ATTRIBUTE_READONLY;
    const std::string name = native->filename().string();
    // The size > 1 test keeps "." out: ".cache" is hidden, "." and ".." are not.
    if (name.size() > 1 && name[0] == '.' && name != "..")
        attributes |= FILE_ATTRIBUTE_HIDDEN;
    // A writable plain file sets no bit at all and is reported as FILE_ATTRIBUTE_NORMAL, which is
    // never combined with another bit.
    return attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
}
