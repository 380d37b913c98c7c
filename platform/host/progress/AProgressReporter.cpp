/*
 * Tracks one operation's progress and forwards its begin, percent and end to whichever sink is
 * current at each call. A process-wide counter numbers the nesting: begin passes the count
 * including this progress, end the count left after it. beginProgress and endProgress do nothing
 * when already in that state, and setProgress and the destructor begin or end as needed.
 */
#include "host/progress/AProgressReporter.h"

#include "host/progress/AProgressSink.h"

#include <algorithm>
#include <atomic>

namespace {

// How many progresses are running in the process, so sinks can draw nested ones sensibly.
std::atomic<int> g_running{0};

}  // namespace

AProgressReporter::AProgressReporter(int beginNow, int cancellable, unsigned textId, void*)
    : m_prefix(textId ? AString::loadString(textId) : AString()), m_cancellable(cancellable != 0)
{
    if (beginNow)
        beginProgress();
}

AProgressReporter::AProgressReporter(int beginNow, int cancellable, const char* text, void*)
    : m_prefix(text), m_cancellable(cancellable != 0)
{
    if (beginNow)
        beginProgress();
}

AProgressReporter::~AProgressReporter()
{
    endProgress();
}

void AProgressReporter::beginProgress()
{
    if (m_running)
        return;
    m_running = true;
    m_percent = 0;
    // Pre-increment: the outer of two nested progresses passes depth 1, the inner one 2.
    AProgressSink::current().onBegin(m_prefix, ++g_running);
}

void AProgressReporter::setProgress(const char* text, int percent)
{
    if (!m_running)
        beginProgress();
    if (text)
        m_text = text;
    // Clamped before storing, so 150 is kept and reported as 100, and -5 as 0.
    m_percent = std::clamp(percent, 0, 100);
    AProgressSink::current().onProgress(m_prefix, m_text, m_percent);
}

void AProgressReporter::setPrefix(const char* prefix)
{
    m_prefix = prefix;
}

void AProgressReporter::setPrefix(unsigned textId)
{
    m_prefix = AString::loadString(textId);
}

bool AProgressReporter::checkCancel()
{
    if (!m_cancellable)
        return false;
    // Once true the answer is latched and the sink is not polled again.
    if (!m_cancelled && AProgressSink::current().isCancelRequested())
        m_cancelled = true;
    return m_cancelled;
}

void AProgressReporter::endProgress()
{
    if (!m_running)
        return;
    m_running = false;
    AProgressSink::current().onEnd(--g_running);
}
