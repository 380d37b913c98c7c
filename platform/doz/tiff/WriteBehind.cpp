/*
 * Pushes a file's data to the disk on a background thread while the file is being written. wrote()
 * adds bytes under the mutex and wakes the thread once a slice has built up since the last flush.
 * run() syncs without holding the lock, and stop() ends the thread and returns its status.
 */
#include "doz/tiff/WriteBehind.h"

#include <cerrno>
#include <system_error>
#include <unistd.h>

namespace vx_doz {

WriteBehind::WriteBehind(int fd, uint64_t slice) : fd_(fd), slice_(slice)
{
    thread_.start([this] { return run(); });
}

WriteBehind::~WriteBehind()
{
    (void)stop();
}

void WriteBehind::wrote(size_t bytes)
{
    bool due;
    {
        std::lock_guard lock(mutex_);
        written_ += bytes;
        due = written_ - flushed_ >= slice_;
    }
    if (due)
        changed_.notify_one();
}

gxv::Status WriteBehind::run()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return stopping_ || written_ - flushed_ >= slice_; });
        if (stopping_)
            return {};
        // Bytes written while the sync runs count toward the next slice.
        flushed_ = written_;
        lock.unlock();
        // Only the data is needed here; the closing flush writes the size and the rest.
        if (::fdatasync(fd_) != 0) {
            const std::string reason = std::generic_category().message(errno);  // strerror is not for threads
            return gxv::Status::failure("cannot put the file on the disk (" + reason + ")");
        }
        lock.lock();
    }
}

gxv::Status WriteBehind::stop()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_one();
    return thread_.join();
}

}  // namespace vx_doz
