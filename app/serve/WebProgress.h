// WebProgress: the progress of the module's long work, published for the page, and the page's
// Cancel handed back to the module when it next checks.
#pragma once

#include "host/progress/AProgressSink.h"

class ServeState;

class WebProgress : public AProgressSink {
public:
    explicit WebProgress(ServeState& state) : m_state(state) {}

    void onProgress(const AString& prefix, const AString& text, int percent) override;
    void onEnd(int depth) override;
    bool isCancelRequested() override;

private:
    ServeState& m_state;
};
