// AAlgoProgressBar: the progress bar the host shows around one raster algorithm; reports to
// the process's AProgressSink like AProgressReporter. It is also the raster toolkit's progress
// interface, so an operation's doAction can take the bar directly.
#pragma once

#include "host/progress/AProgressReporter.h"
#include "pxrl/HTOProgressInfo.h"

class AAlgoProgressBar : public HTOProgressInfo {
public:
    // The two style values are the host's and are accepted as given; the bar begins at once.
    AAlgoProgressBar(int style, int subStyle);
    ~AAlgoProgressBar() override = default;

    void setPrefix(const char* prefix) { m_reporter.setPrefix(prefix); }
    void setPrefix(unsigned textId) { m_reporter.setPrefix(textId); }
    // Reports percent; true when the user asked to stop (the algorithm should then end).
    bool setProgress(int percent);
    bool checkCancel() { return m_reporter.checkCancel(); }
    // The raster toolkit's form of setProgress.
    bool report(int percent) override { return setProgress(percent); }
    int getPercent() const { return m_reporter.getPercent(); }

private:
    AProgressReporter m_reporter;
};
