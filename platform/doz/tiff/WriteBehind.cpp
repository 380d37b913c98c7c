#include "doz/tiff/WriteBehind.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace vx_doz {

WriteBehind::WriteBehind(int fd, uint64_t slice) : fd_(fd), slice_(slice), thread_(&WriteBehind::run, this) {}

WriteBehind::~WriteBehind()
{
    std::string ignored;
    stop(ignored);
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

void WriteBehind::run()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return stopping_ || written_ - flushed_ >= slice_; });
        if (stopping_ || error_ != 0)
            return;
        flushed_ = written_;
        lock.unlock();
        // Only the data is needed here; the closing flush writes the size and the rest.
        const int result = ::fdatasync(fd_);
        const int error = result == 0 ? 0 : errno;
        lock.lock();
        error_ = error;
    }
}

bool WriteBehind::stop(std::string& why)
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_one();
    if (thread_.joinable())
        thread_.join();
    if (error_ == 0)
        return true;
    why = std::string("cannot put the file on the disk (") + std::strerror(error_) + ")";
    return false;
}

}  // namespace vx_doz
