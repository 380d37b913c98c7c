// Files that a writer killed half way left beside its target. Writers name their temporary
// file "<target><mark><pid>-<n>" (or "<mark-prefix><target-name><mark><pid>..."); one whose
// process no longer runs can never be finished, and the next writer of the same target
// removes it. Files of a process that still runs are left alone: it may be writing them.
#pragma once

#include "fault/FileGate.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/types.h>

namespace gxv_fault {

// Removes, in target's folder, the files named prefix + target's file name + mark + pid...
// whose process id names no running process.
inline void removeOrphanedTemporaries(const std::filesystem::path& target, const std::string& mark,
                                      const std::string& prefix = {})
{
    namespace fs = std::filesystem;
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    const std::string start = prefix + target.filename().string() + mark;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() <= start.size() || name.compare(0, start.size(), start) != 0)
            continue;
        char* rest = nullptr;
        const long pid = std::strtol(name.c_str() + start.size(), &rest, 10);
        if (pid <= 0 || rest == name.c_str() + start.size())
            continue;
        if (::kill(pid_t(pid), 0) == 0 || errno == EPERM)
            continue;
        struct stat about {};
        std::error_code ignored;
        if (gatedStat(it->path().c_str(), about, false) == 0 && S_ISREG(about.st_mode))
            gatedRemove(it->path(), ignored);
    }
}

}  // namespace gxv_fault
