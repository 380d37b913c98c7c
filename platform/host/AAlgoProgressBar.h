// AAlgoProgressBar: the progress bar the host shows around one raster algorithm; reports to
// the process's AProgressSink like AProgressReporter.
#pragma once

#include "host/AProgressReporter.h"

class AAlgoProgressBar {
public:
    // The two style values are the host's and are accepted as given; the bar begins at once.
    AAlgoProgressBar(int style, int subStyle);
    virtual ~AAlgoProgressBar() = default;

    void setPrefix(const char* prefix) { m_reporter.setPrefix(prefix); }
    void setPrefix(unsigned textId) { m_reporter.setPrefix(textId); }
    // Reports percent; true when the user asked to stop (the algorithm should then end).
    bool setProgress(int percent);
    bool checkCancel() { return m_reporter.checkCancel(); }
    int getPercent() const { return m_reporter.getPercent(); }

private:
    AProgressReporter m_reporter;
};
