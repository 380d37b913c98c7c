// MoveFileExA: a rename where possible, and across file systems a copy that is put in place by a
// rename, so the target is never seen half-written and the source goes only once the copy is
// complete.
#include "win/WinFileSystem.h"

#include "fault/FileGate.h"
#include "win/WinFaultInjector.h"
#include "win/WinPath.h"

#include <atomic>
#include <cerrno>
#include <string>
#include <vector>
#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A name beside target that no one else uses, for the copy in flight.
fs::path stagingNameFor(const fs::path& target)
{
    static std::atomic<unsigned> counter{0};
    std::error_code ec;
    for (;;) {
        const fs::path candidate = target.parent_path() / (".~" + target.filename().string() + "." +
                                                           std::to_string(counter.fetch_add(1)) + ".part");
        if (!fs::exists(fs::symlink_status(candidate, ec)))
            return candidate;
    }
}

// Copies the bytes of from into a new file at to, both opened through the gate (the source
// never through a link at its name); 0 or the errno of the failure.
int copyFile(const fs::path& from, const fs::path& to)
{
    const int in = gxv_fault::gatedOpen(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    const int out =
        in < 0 ? -1 : gxv_fault::gatedOpen(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    int error = in < 0 || out < 0 ? errno : 0;
    std::vector<char> chunk(1 << 20);
    for (ssize_t got = 1; error == 0 && got > 0;) {
        got = ::read(in, chunk.data(), chunk.size());
        if (got < 0 || (got > 0 && ::write(out, chunk.data(), size_t(got)) != got))
            error = errno ? errno : EIO;
    }
    if (out >= 0 && ::close(out) != 0 && error == 0)
        error = errno;
    if (in >= 0)
        ::close(in);
    return error;
}

BOOL copyThenDelete(const fs::path& from, const fs::path& to)
{
    std::error_code ec;
    struct stat about {};
    if (gxv_fault::gatedStat(from.c_str(), about, false) != 0 || !S_ISREG(about.st_mode))
        return failWith(ERROR_NOT_SAME_DEVICE);
    const fs::path staging = stagingNameFor(to);
    if (const int error = copyFile(from, staging)) {
        gxv_fault::gatedRemove(staging, ec);
        return failWith(winErrorFromErrno(error));
    }
    gxv_fault::gatedRename(staging, to, ec);
    if (ec) {
        const DWORD error = winErrorFromCode(ec);
        gxv_fault::gatedRemove(staging, ec);
        return failWith(error);
    }
    // The data is safe at the target now; a source that cannot be removed is left behind
    // rather than reported as a failed move.
    gxv_fault::gatedRemove(from, ec);
    return TRUE;
}

}  // namespace

BOOL MoveFileExA(const char* fromPath, const char* toPath, DWORD flags)
{
    if (!fromPath || !toPath)
        return failWith(ERROR_INVALID_PARAMETER);
    if (WinFaultInjector::instance().shouldFail(WinCall::MoveFile) != ERROR_SUCCESS)
        return FALSE;
    const std::optional<fs::path> from = WinPath::toNative(fromPath);
    if (!from)
        return FALSE;
    const std::optional<fs::path> to = WinPath::toNative(toPath);
    if (!to)
        return FALSE;

    std::error_code ec;
    const fs::file_status source = fs::symlink_status(*from, ec);
    if (!fs::exists(source))
        return failWith(winMissingPathError(*from));
    const fs::file_status target = fs::symlink_status(*to, ec);
    if (fs::exists(target)) {
        // Moving a file onto itself must not lose it.
        if (fs::equivalent(*from, *to, ec))
            return TRUE;
        if (!(flags & MOVEFILE_REPLACE_EXISTING))
            return failWith(ERROR_ALREADY_EXISTS);
        if (fs::is_directory(target) || fs::is_directory(source))
            return failWith(ERROR_ACCESS_DENIED);
    }
    if (!fs::is_directory(to->parent_path(), ec))
        return failWith(ERROR_PATH_NOT_FOUND);

    gxv_fault::gatedRename(*from, *to, ec);
    if (!ec)
        return TRUE;
    if (ec.value() == EXDEV)
        return copyThenDelete(*from, *to);
    return failWith(winErrorFromCode(ec));
}
