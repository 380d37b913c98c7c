// WinFileLock: an advisory lock on a file beside the thing it guards (as LockFileEx on a lock
// file), held by one process at a time, so that two processes saving one package take turns.
// Only writers take it; readers never wait for it. The lock file is made when the lock is
// taken and removed when it is let go, so a folder holds it only while someone writes; a
// process that dies lets go at once, as the system drops its locks with it.
#pragma once

#include "status/Status.h"

#include <string>

class WinFileLock {
public:
    WinFileLock() = default;
    // Lets go of the lock if it is held.
    ~WinFileLock();
    WinFileLock(const WinFileLock&) = delete;
    WinFileLock& operator=(const WinFileLock&) = delete;

    // Takes the lock on path, waiting at most waitMs for another holder to let go. A failure
    // says whether someone else held it all that time or the file could not be made.
    gxv::Status acquire(const std::string& path, unsigned waitMs);
    void release();
    bool held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
    std::string m_path;
};
