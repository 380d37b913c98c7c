// AConsoleProgress: a progress bar on stderr, "prefix text [#####.....]  42%", redrawn in place.
// It draws only when stderr is a terminal, unless forced, so logs stay clean. While a progress
// runs, Ctrl-C (SIGINT) asks for a cancel instead of killing the process; a second Ctrl-C in
// the same progress gets the usual behaviour back.
#pragma once

#include "host/progress/AProgressSink.h"

#include <cstdio>

class AConsoleProgress : public AProgressSink {
public:
    // out defaults to stderr; force draws even when it is not a terminal.
    explicit AConsoleProgress(bool force = false, FILE* out = nullptr);
    ~AConsoleProgress() override;

    void onBegin(const AString& prefix, int depth) override;
    void onProgress(const AString& prefix, const AString& text, int percent) override;
    void onEnd(int depth) override;
    bool isCancelRequested() override;

private:
    void installInterruptHandler();
    void restoreInterruptHandler();

    FILE* m_out;
    bool m_draw;
    bool m_handlerInstalled = false;
    int m_lastPercent = -1;
    AString m_lastLine;
};
