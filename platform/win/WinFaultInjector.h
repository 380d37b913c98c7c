// WinFaultInjector: lets a test make one chosen call of this layer fail, so that every failure
// path of the code above it (a full disk during a move, a folder that cannot be created, a
// storage that cannot be committed) is run rather than only described. Always compiled in; when
// nothing is armed a call costs one counter increment and one relaxed load.
//
// Calls are counted per kind from the last reset. arm(kind, nth, error) makes the nth call of
// that kind from now (1 = the next one) fail with error, without touching the disk; with
// repeat = 0 every call from the nth on fails (a disk that stays full), with repeat = n that many
// calls in a row fail. Other layers that write or read files of their own (the host's file class)
// ask shouldFail(WinCall::Write / WinCall::Read) before each write or read so that one switch
// drives them too.
//
// Each counted call is also a kill point of the crash switch (fault/KillSwitch.h), so a test can
// end a child process by SIGKILL at any one of them.
#pragma once

#include "win/WinTypes.h"

#include <cstddef>

enum class WinCall {
    GetTempFileName,
    DeleteFile,
    CreateDirectory,
    RemoveDirectory,
    FindFirstFile,
    FindNextFile,
    MoveFile,
    GetFileAttributes,
    Unlink,
    CreateDocfile,
    CreateStorage,
    CreateStream,
    StreamWrite,
    Commit,
    Write,
    Read,
};
inline constexpr std::size_t kWinCallKinds = static_cast<std::size_t>(WinCall::Read) + 1;

class WinFaultInjector {
public:
    // The process-wide injector that every call of the layer consults.
    static WinFaultInjector& instance();

    // Arms a failure of the nth call of kind from now (nth >= 1), repeated as described above.
    void arm(WinCall kind, unsigned nth, DWORD error, unsigned repeat = 1);
    // Disarms everything and sets every call count back to zero.
    void reset();
    // How many calls of kind were made since the last reset.
    unsigned callCount(WinCall kind) const;
    // How many armed failures of kind have fired since the last reset.
    unsigned firedCount(WinCall kind) const;

    // Counts one call of kind; when it must fail, returns the error to report (and sets the
    // thread's last error to it), else ERROR_SUCCESS.
    DWORD shouldFail(WinCall kind);

private:
    WinFaultInjector() = default;
    struct State;
    State& state() const;
};
