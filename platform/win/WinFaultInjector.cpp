/*
 * Counts each kind of call that may fail on purpose and makes chosen calls fail with a chosen
 * Windows error. arm records, for one kind, the first call to fail, counted from the calls made so
 * far, how many failures to give and the error. shouldFail, called at every such point, counts the
 * call and returns the error once the count reaches the armed one. Counters are atomics read
 * without the lock; armings change under the mutex, and the anyArmed flag lets calls skip the lock
 * when nothing is armed.
 */
#include "win/WinFaultInjector.h"

#include "win/WinLastError.h"

#include "fault/KillSwitch.h"

#include <array>
#include <atomic>
#include <mutex>

namespace {

struct Arming {
    bool armed = false;
    unsigned firstCall = 0;  // call number (1-based, since reset) of the first failure
    unsigned remaining = 0;  // failures still to fire unless forever
    bool forever = false;
    DWORD error = ERROR_SUCCESS;
};

}  // namespace

struct WinFaultInjector::State {
    std::atomic<bool> anyArmed{false};
    std::array<std::atomic<unsigned>, kWinCallKinds> calls{};
    std::array<std::atomic<unsigned>, kWinCallKinds> fired{};
    std::mutex mutex;
    std::array<Arming, kWinCallKinds> armings{};
};

WinFaultInjector& WinFaultInjector::instance()
{
    static WinFaultInjector injector;
    return injector;
}

WinFaultInjector::State& WinFaultInjector::state() const
{
    static State s;
    return s;
}

void WinFaultInjector::arm(WinCall kind, unsigned nth, DWORD error, unsigned repeat)
{
    State& s = state();
    const std::size_t index = static_cast<std::size_t>(kind);
    std::lock_guard<std::mutex> lock(s.mutex);
    Arming& arming = s.armings[index];
    arming.armed = true;
    // Counted from the calls already made: after 5 calls, nth 2 makes the 7th call fail first; nth
    // 0 acts as 1.
    arming.firstCall = s.calls[index].load() + (nth == 0 ? 1 : nth);
    // repeat 0 keeps failing every call from then on.
    arming.forever = repeat == 0;
    arming.remaining = repeat;
    // shouldFail returns ERROR_SUCCESS to mean "do not fail", so it cannot serve as the injected
    // error.
    arming.error = error == ERROR_SUCCESS ? ERROR_GEN_FAILURE : error;
    s.anyArmed.store(true, std::memory_order_release);
}

void WinFaultInjector::reset()
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.anyArmed.store(false, std::memory_order_release);
    for (std::size_t i = 0; i < kWinCallKinds; ++i) {
        s.armings[i] = Arming{};
        s.calls[i].store(0);
        s.fired[i].store(0);
    }
}

unsigned WinFaultInjector::callCount(WinCall kind) const
{
    return state().calls[static_cast<std::size_t>(kind)].load();
}

unsigned WinFaultInjector::firedCount(WinCall kind) const
{
    return state().fired[static_cast<std::size_t>(kind)].load();
}

DWORD WinFaultInjector::shouldFail(WinCall kind)
{
    // Every call that may fail on purpose is also a point at which a crash test may kill us.
    gxv_fault::fileCallReached();
    State& s = state();
    const std::size_t index = static_cast<std::size_t>(kind);
    // Counted even when nothing is armed, so callCount sees every call.
    const unsigned call = s.calls[index].fetch_add(1) + 1;
    if (!s.anyArmed.load(std::memory_order_acquire))
        return ERROR_SUCCESS;

    std::lock_guard<std::mutex> lock(s.mutex);
    Arming& arming = s.armings[index];
    if (!arming.armed || call < arming.firstCall)
        return ERROR_SUCCESS;
    // With repeat 2, two calls fail and then the kind is disarmed.
    if (!arming.forever && --arming.remaining == 0)
        arming.armed = false;
    s.fired[index].fetch_add(1);
    // The last error is set as well, as a failing Windows call would do.
    SetLastError(arming.error);
    return arming.error;
}
