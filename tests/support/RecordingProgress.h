// ARecordingProgress: a sink that keeps everything it is told: each reported percentage and
// text, begins and ends, and a cancel on demand at the n-th poll.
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

    void onBegin(const AString& prefix, int) override { m_begins.push_back(prefix); }
    void onProgress(const AString& prefix, const AString& text, int percent) override
    {
        m_reports.push_back({prefix, text, percent});
    }
    void onEnd(int) override { ++m_ends; }
    bool isCancelRequested() override
    {
        ++m_checks;
        return m_cancelAt > 0 && m_checks >= m_cancelAt;
    }

    // From the n-th poll on (1 is the first), report a cancel; 0 never cancels.
    void cancelAtCheck(int n) { m_cancelAt = n; }

    const std::vector<Report>& reports() const { return m_reports; }
    std::vector<int> percentages() const
    {
        std::vector<int> out;
        out.reserve(m_reports.size());
        for (const Report& r : m_reports)
            out.push_back(r.percent);
        return out;
    }
    const std::vector<AString>& begins() const { return m_begins; }
    int endCount() const { return m_ends; }
    int checkCount() const { return m_checks; }
    void clear()
    {
        m_reports.clear();
        m_begins.clear();
        m_ends = 0;
        m_checks = 0;
    }

private:
    std::vector<Report> m_reports;
    std::vector<AString> m_begins;
    int m_ends = 0;
    int m_checks = 0;
    int m_cancelAt = 0;
};
