#include "fault/KillSwitch.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace gxv_fault {

namespace {

std::atomic<unsigned> g_calls{0};

void writeCallLog()
{
    const char* log = std::getenv("GXV_FILE_CALL_LOG");
    if (!log || !*log)
        return;
    // The log is the test's own bookkeeping; writing it must not count as a call.
    if (FILE* out = std::fopen(log, "w")) {
        std::fprintf(out, "%u\n", g_calls.load());
        std::fclose(out);
    }
}

// Read once: the switch is set for a whole child process, never changed while it runs.
unsigned killPoint()
{
    static const unsigned point = [] {
        const char* text = std::getenv("GXV_KILL_AT_FILE_CALL");
        if (std::getenv("GXV_FILE_CALL_LOG"))
            std::atexit(writeCallLog);
        return text ? unsigned(std::strtoul(text, nullptr, 10)) : 0u;
    }();
    return point;
}

}  // namespace

void fileCallReached()
{
    const unsigned call = g_calls.fetch_add(1, std::memory_order_relaxed) + 1;
    const unsigned point = killPoint();
    if (point != 0 && call == point)
        ::kill(::getpid(), SIGKILL);
}

unsigned fileCallsSoFar()
{
    return g_calls.load();
}

}  // namespace gxv_fault
