// Flushing to disk what a writer finished, for writers whose file was written by a library
// that does not (libgsf): a file renamed over an older one must be on disk before its new
// name is, and the rename lasts only once its folder is on disk.
#pragma once

#include "fault/KillSwitch.h"

#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace gxv_fault {

// Flushes a closed file, or a folder's entries, to disk; false when the system refuses.
inline bool flushToDisk(const std::filesystem::path& path)
{
    fileCallReached();
    const int fd = ::open(path.empty() ? "." : path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool flushed = ::fsync(fd) == 0;
    return ::close(fd) == 0 && flushed;
}

}  // namespace gxv_fault
