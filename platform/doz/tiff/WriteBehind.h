// Puts a file on the disk while it is still being written. On a disk that caches writes, the
// flush that makes a file durable costs time in proportion to what was written since the last
// flush; one flush at the end would make the caller wait for the whole file after its last
// byte. A thread of its own flushes each slice once it is written, so the closing flush waits
// only for the last one, and the thread that writes never waits on the disk.
#pragma once

#include "work/Workers.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

namespace vx_doz {

class WriteBehind {
public:
    // Flushes descriptor `fd` (which must stay open until stop()) each time `slice` more bytes
    // have been written to it.
    WriteBehind(int fd, uint64_t slice);
    ~WriteBehind();  // as stop(), the answer dropped
    WriteBehind(const WriteBehind&) = delete;
    WriteBehind& operator=(const WriteBehind&) = delete;

    // Counts `bytes` more written to the file; never waits.
    void wrote(size_t bytes);

    // Waits for the flush under way, if any, and ends the thread. The failure of a flush that
    // failed: the error is told once, so the closing flush would no longer see it.
    gxv::Status stop();

private:
    gxv::Status run();

    int fd_;
    uint64_t slice_;
    std::mutex mutex_;
    std::condition_variable changed_;
    uint64_t written_ = 0;
    uint64_t flushed_ = 0;  // bytes written when the last flush started
    bool stopping_ = false;
    gxv::Workers thread_;  // last: its thread ends before the state it shares goes
};

}  // namespace vx_doz
