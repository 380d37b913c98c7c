#include "win/WinFileLock.h"

#include "win/WinPath.h"

#include "fault/KillSwitch.h"
#include "fault/FileGate.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Whether fd still is the file at path: a holder removes the file before it lets go, and a
// waiter that then gets the lock holds it on a file nobody else can find any more.
bool isStillThere(int fd, const std::string& path)
{
    struct stat open {
    }, named{};
    return fstat(fd, &open) == 0 && stat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
           open.st_ino == named.st_ino;
}

}  // namespace

WinFileLock::~WinFileLock()
{
    release();
}

gxv::Status WinFileLock::acquire(const std::string& path, unsigned waitMs)
{
    release();
    const auto nativePath = WinPath::toNative(path.c_str());
    if (!nativePath)
        return gxv::Status::failure("cannot lock " + path + ": the path is not valid");
    const std::string native = nativePath->string();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        gxv_fault::fileCallReached();
        const int fd = gxv_fault::gatedOpen(native.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0)
            return gxv::Status::failure("cannot make the lock file " + path + ": " + std::strerror(errno));
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            if (isStillThere(fd, native)) {
                m_fd = fd;
                m_path = native;
                return gxv::Status::ok();
            }
            ::close(fd);
            continue;
        }
        const int error = errno;
        ::close(fd);
        if (error != EWOULDBLOCK && error != EINTR)
            return gxv::Status::failure("cannot lock " + path + ": " + std::strerror(error));
        if (std::chrono::steady_clock::now() >= deadline)
            return gxv::Status::failure("another program is saving it (" + path + " stayed locked for " +
                                        std::to_string(waitMs / 1000.0).substr(0, 4) +
                                        " s); try again when it is done");
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void WinFileLock::release()
{
    if (m_fd < 0)
        return;
    // Removed while still held, so that nobody takes a lock on a name that is about to go.
    gxv_fault::fileCallReached();
    std::error_code ec;
    gxv_fault::gatedRemove(m_path, ec);
    ::close(m_fd);
    m_fd = -1;
    m_path.clear();
}
