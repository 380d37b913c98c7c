// AProgressSink: where the progress of the process's long operations goes. The host
// application (or a test) installs one sink for the whole process; AProgressReporter and
// AAlgoProgressBar report to it. Without an installed sink the progress goes to a silent sink
// that never cancels.
#pragma once

#include "host/core/AString.h"

class AProgressSink {
public:
    virtual ~AProgressSink() = default;

    // A progress starts; depth counts the progresses running, this one included (nested
    // progresses are common: a save inside an export).
    virtual void onBegin(const AString& prefix, int depth) {}
    // The progress has reached percent (0 to 100) with an optional text.
    virtual void onProgress(const AString& prefix, const AString& text, int percent) = 0;
    // A progress ends; depth is the number still running after it.
    virtual void onEnd(int depth) {}
    // Polled by checkCancel: true when the user asked to stop.
    virtual bool isCancelRequested() = 0;

    // Installs sink for the process (not owned; null restores the silent sink) and returns
    // the one installed before.
    static AProgressSink* install(AProgressSink* sink);
    // The installed sink; never null.
    static AProgressSink& current();
};

// Installs a sink for the lifetime of a scope and puts the previous one back.
class AScopedProgressSink {
public:
    explicit AScopedProgressSink(AProgressSink* sink) : m_previous(AProgressSink::install(sink)) {}
    ~AScopedProgressSink() { AProgressSink::install(m_previous); }
    AScopedProgressSink(const AScopedProgressSink&) = delete;
    AScopedProgressSink& operator=(const AScopedProgressSink&) = delete;

private:
    AProgressSink* m_previous;
};
