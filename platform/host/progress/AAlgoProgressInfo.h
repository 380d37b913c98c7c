// AAlgoProgressInfo: lets a host progress bar serve as the progress sink of PXRL operations,
// so a raster algorithm run under an AAlgoProgressBar shows its progress there and stops when
// the user cancels.
#pragma once

#include "host/progress/AAlgoProgressBar.h"

#include "pxrl/HTOProgressInfo.h"

class AAlgoProgressInfo : public HTOProgressInfo {
public:
    explicit AAlgoProgressInfo(AAlgoProgressBar& bar) : m_bar(bar) {}

    bool report(int percent) override { return m_bar.setProgress(percent); }

private:
    AAlgoProgressBar& m_bar;
};
