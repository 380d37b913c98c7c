/*
 * Plays queued answers: message rules matched by substring in order, dialog scripts per template
 * id or title, and file and colour answers taken first in, first out. Each answer used is removed,
 * so unusedScripts counts what is left. Dialog rounds, file requests, refused actions and
 * unanswered questions are logged as they happen.
 */
#include "mfc/CScriptedResponder.h"

#include "mfc/AfxMessageBox.h"
#include "mfc/CDialog.h"

void CScriptedResponder::answerMessage(std::string pattern, int answer, unsigned times)
{
    m_messageRules.push_back(MessageRule{std::move(pattern), answer, times});
}

void CScriptedResponder::addDialog(UINT dialogId, DialogScript script)
{
    m_scriptsById[dialogId].push_back(std::move(script));
}

void CScriptedResponder::addDialog(std::string title, DialogScript script)
{
    m_scriptsByTitle[std::move(title)].push_back(std::move(script));
}

void CScriptedResponder::addFile(std::string path, int filterIndex)
{
    m_files.emplace_back(std::make_pair(std::move(path), filterIndex));
}

void CScriptedResponder::addFileCancel()
{
    m_files.emplace_back(std::nullopt);
}

void CScriptedResponder::addColor(COLORREF color)
{
    m_colors.emplace_back(color);
}

void CScriptedResponder::addColorCancel()
{
    m_colors.emplace_back(std::nullopt);
}

std::size_t CScriptedResponder::unusedScripts() const
{
    // Message rules are not counted, since a rule with times 0 never runs out.
    std::size_t count = m_files.size() + m_colors.size();
    for (const auto& entry : m_scriptsById)
        count += entry.second.size();
    for (const auto& entry : m_scriptsByTitle)
        count += entry.second.size();
    return count;
}

int CScriptedResponder::answerMessageBox(const std::string& text, UINT type)
{
    for (auto it = m_messageRules.begin(); it != m_messageRules.end(); ++it) {
        if (text.find(it->pattern) == std::string::npos)
            continue;
        const int answer = it->answer;
        // A rule with times 0 never decrements; one with times 2 answers two boxes and is then
        // erased. The function returns straight after erase, so the invalidated iterator is never
        // used.
        if (it->remaining > 0 && --it->remaining == 0)
            m_messageRules.erase(it);
        return answer;
    }
    // Boxes offering only OK are not logged as unanswered questions.
    if ((type & MB_TYPEMASK) != MB_OK)
        m_unanswered.push_back(text);
    return AfxSafeMessageBoxAnswer(type);
}

void CScriptedResponder::actOnDialog(CDialog& dialog, int round)
{
    m_rounds.push_back(DialogRound{dialog.templateId(), dialog.title(), round});
    std::deque<DialogScript>* queue = nullptr;
    // A queue for the template id wins over one for the title, and an empty id queue falls through
    // to the title.
    if (auto it = m_scriptsById.find(dialog.templateId()); it != m_scriptsById.end() && !it->second.empty())
        queue = &it->second;
    else if (auto byTitle = m_scriptsByTitle.find(dialog.title());
             byTitle != m_scriptsByTitle.end() && !byTitle->second.empty())
        queue = &byTitle->second;

    if (!queue) {
        // A round with no script clicks m_dialogDefault through a one-step script.
        DialogScript().click(m_dialogDefault).play(dialog, m_refused);
        return;
    }
    // The script is popped before it plays, so a nested dialog opened during play takes the next
    // script in the queue.
    const DialogScript script = std::move(queue->front());
    queue->pop_front();
    script.play(dialog, m_refused);
}

bool CScriptedResponder::chooseFile(FileDialogRequest& request, int)
{
    // The request is logged before it is answered, cancelled requests included.
    m_fileRequests.push_back(request);
    if (m_files.empty())
        return false;
    const auto answer = std::move(m_files.front());
    m_files.pop_front();
    if (!answer)
        return false;
    request.chosenPath = answer->first;
    // An index of 0 or less keeps the chosenFilterIndex that CFileDialog preset to the offered
    // filter.
    if (answer->second > 0)
        request.chosenFilterIndex = answer->second;
    return true;
}

bool CScriptedResponder::chooseColor(COLORREF& color)
{
    // An empty queue or a queued cancel returns false and leaves color unchanged.
    if (m_colors.empty())
        return false;
    const auto answer = m_colors.front();
    m_colors.pop_front();
    if (!answer)
        return false;
    color = *answer;
    return true;
}
