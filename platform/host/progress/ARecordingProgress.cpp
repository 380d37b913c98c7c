/*
 * Appends each callback's arguments to vectors and counts ends and cancel polls, for tests to read
 * back.
 */
#include "host/progress/ARecordingProgress.h"

void ARecordingProgress::onBegin(const AString& prefix, int)
{
    m_begins.push_back(prefix);
}

void ARecordingProgress::onProgress(const AString& prefix, const AString& text, int percent)
{
    m_reports.push_back({prefix, text, percent});
}

void ARecordingProgress::onEnd(int)
{
    ++m_ends;
}

bool ARecordingProgress::isCancelRequested()
{
    ++m_checks;
    // Every poll counts: with cancelAtCheck(3), polls 1 and 2 return false, and poll 3 and later
    // return true.
    return m_cancelAt > 0 && m_checks >= m_cancelAt;
}

std::vector<int> ARecordingProgress::percentages() const
{
    std::vector<int> out;
    out.reserve(m_reports.size());
    for (const Report& r : m_reports)
        out.push_back(r.percent);
    return out;
}

void ARecordingProgress::clear()
{
    m_reports.clear();
    m_begins.clear();
    m_ends = 0;
    m_checks = 0;
}
