// ARecordingProgress: a sink that keeps everything it is told, for tests: each reported
// percentage and text, begins and ends, and a cancel on demand at the n-th poll.
#pragma once

#include "host/progress/AProgressSink.h"

#include <vector>

class ARecordingProgress : public AProgressSink {
public:
    struct Report {
        AString prefix;
        AString text;
        int percent;
    };

    void onBegin(const AString& prefix, int depth) override;
    void onProgress(const AString& prefix, const AString& text, int percent) override;
    void onEnd(int depth) override;
    bool isCancelRequested() override;

    // From the n-th poll on (1 is the first), report a cancel; 0 never cancels.
    void cancelAtCheck(int n) { m_cancelAt = n; }

    const std::vector<Report>& reports() const { return m_reports; }
    std::vector<int> percentages() const;
    const std::vector<AString>& begins() const { return m_begins; }
    int endCount() const { return m_ends; }
    int checkCount() const { return m_checks; }
    void clear();

private:
    std::vector<Report> m_reports;
    std::vector<AString> m_begins;
    int m_ends = 0;
    int m_checks = 0;
    int m_cancelAt = 0;
};
