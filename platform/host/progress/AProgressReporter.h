// AProgressReporter: the progress of one long operation, as the user sees it: a prefix (what
// is being done), an optional text, a percentage, and a way to cancel. It reports to the
// process's AProgressSink. Once the user has cancelled, checkCancel stays true for the rest of
// the reporter's life, so every level of a nested operation sees the same answer.
#pragma once

#include "host/core/AString.h"

class AProgressReporter {
public:
    // beginNow: 1 begins the progress at once, 0 waits for beginProgress or the first
    // setProgress. cancellable: 0 makes checkCancel always false. The prefix comes from the
    // string tables (textId, 0 for none) or is given as text. ownerWindow is accepted for the
    // host's form and not used.
    AProgressReporter(int beginNow, int cancellable, unsigned textId, void* ownerWindow = nullptr);
    AProgressReporter(int beginNow, int cancellable, const char* text, void* ownerWindow = nullptr);
    // Ends a progress still running.
    virtual ~AProgressReporter();

    AProgressReporter(const AProgressReporter&) = delete;
    AProgressReporter& operator=(const AProgressReporter&) = delete;

    void beginProgress();
    // Reports percent (clamped to 0..100) with text (null keeps the last text). Begins the
    // progress when it has not begun.
    void setProgress(const char* text, int percent);
    void setPrefix(const char* prefix);
    void setPrefix(unsigned textId);
    // True once the user asked to stop.
    bool checkCancel();
    void endProgress();

    bool isRunning() const { return m_running; }
    int getPercent() const { return m_percent; }
    const AString& getPrefix() const { return m_prefix; }
    const AString& getText() const { return m_text; }

private:
    AString m_prefix;
    AString m_text;
    int m_percent = 0;
    bool m_cancellable;
    bool m_running = false;
    bool m_cancelled = false;
};
