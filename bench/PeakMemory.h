// The process's peak resident memory, for benchmarks that report what a road costs in memory.
#pragma once

#include <fstream>
#include <string>

// Peak resident memory is a high-water mark; writing 5 to clear_refs starts it afresh.
inline void resetPeakMemory()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

inline double peakMemoryMB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    return 0.0;
}
