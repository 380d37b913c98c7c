/*
 * Keeps the installed sink in an atomic pointer; current falls back to a function-local silent
 * sink when none is installed.
 */
#include "host/progress/AProgressSink.h"

#include "host/progress/ASilentProgress.h"

#include <atomic>

namespace {

std::atomic<AProgressSink*> g_installed{nullptr};

AProgressSink& silentSink()
{
    static ASilentProgress silent;
    return silent;
}

}  // namespace

AProgressSink* AProgressSink::install(AProgressSink* sink)
{
    return g_installed.exchange(sink);
}

AProgressSink& AProgressSink::current()
{
    AProgressSink* sink = g_installed.load();
    return sink ? *sink : silentSink();
}
