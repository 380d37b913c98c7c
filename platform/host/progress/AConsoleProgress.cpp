#include "host/progress/AConsoleProgress.h"

#include <csignal>
#include <string>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t g_interrupted = 0;
struct sigaction g_previousAction;

// The first Ctrl-C asks for a cancel; the previous handling comes back at once, so a second
// Ctrl-C stops a program that does not react.
void onInterrupt(int)
{
    g_interrupted = 1;
    sigaction(SIGINT, &g_previousAction, nullptr);
}

constexpr int kBarWidth = 30;

}  // namespace

AConsoleProgress::AConsoleProgress(bool force, FILE* out)
    : m_out(out ? out : stderr), m_draw(force || isatty(fileno(out ? out : stderr)))
{}

AConsoleProgress::~AConsoleProgress()
{
    restoreInterruptHandler();
}

void AConsoleProgress::installInterruptHandler()
{
    if (m_handlerInstalled)
        return;
    struct sigaction action = {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    g_interrupted = 0;
    if (sigaction(SIGINT, &action, &g_previousAction) == 0)
        m_handlerInstalled = true;
}

void AConsoleProgress::restoreInterruptHandler()
{
    if (!m_handlerInstalled)
        return;
    // When the handler already ran, the previous action is back in place.
    if (!g_interrupted)
        sigaction(SIGINT, &g_previousAction, nullptr);
    m_handlerInstalled = false;
}

void AConsoleProgress::onBegin(const AString&, int depth)
{
    if (depth == 1) {
        installInterruptHandler();
        m_lastPercent = -1;
        m_lastLine.Empty();
    }
}

void AConsoleProgress::onProgress(const AString& prefix, const AString& text, int percent)
{
    if (!m_draw)
        return;
    const int filled = percent * kBarWidth / 100;
    std::string bar(static_cast<size_t>(filled), '#');
    bar.append(static_cast<size_t>(kBarWidth - filled), '.');
    AString line = AString::format("%s%s [%s] %3d%%", prefix.c_str(), text.c_str(), bar.c_str(), percent);
    if (percent == m_lastPercent && line == m_lastLine)
        return;
    // Pad over what a longer previous line left on the terminal.
    const int pad = m_lastLine.GetLength() > line.GetLength() ? m_lastLine.GetLength() - line.GetLength() : 0;
    std::fprintf(m_out, "\r%s%*s", line.c_str(), pad, "");
    std::fflush(m_out);
    m_lastLine = line;
    m_lastPercent = percent;
}

void AConsoleProgress::onEnd(int depth)
{
    if (depth != 0)
        return;
    restoreInterruptHandler();
    if (m_draw && !m_lastLine.IsEmpty()) {
        std::fputc('\n', m_out);
        std::fflush(m_out);
    }
    m_lastLine.Empty();
    m_lastPercent = -1;
}

bool AConsoleProgress::isCancelRequested()
{
    return g_interrupted != 0;
}
