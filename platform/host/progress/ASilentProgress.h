// ASilentProgress: the default sink; shows nothing and never cancels.
#pragma once

#include "host/progress/AProgressSink.h"

class ASilentProgress : public AProgressSink {
public:
    void onProgress(const AString&, const AString&, int) override {}
    bool isCancelRequested() override { return false; }
};
