/*
 * Publishes the module's progress and cancel state through ServeState; progress is cleared only
 * when the outermost work, depth 0, ends.
 */
#include "serve/WebProgress.h"

#include "serve/ServeState.h"

void WebProgress::onProgress(const AString& prefix, const AString& text, int percent)
{
    m_state.setProgress(prefix.str(), text.str(), percent);
}

void WebProgress::onEnd(int depth)
{
    if (depth == 0)
        m_state.clearProgress();
}

bool WebProgress::isCancelRequested()
{
    return m_state.isCancelRequested();
}
