// CScriptedResponder: a responder that plays back answers given in advance, for tests and for
// gxhost's options. Everything it is asked is recorded.
//
//   - Message boxes: answerMessage(pattern, answer, times) answers boxes whose text contains
//     pattern (an empty pattern matches every box), first matching rule first, each rule for
//     times boxes (0: for ever). A box that no rule answers gets its safe answer.
//   - Dialogs: scripts queued per dialog ID or per title; each round of a dialog takes the next
//     script queued for it. A dialog with no script left is ended with the default button
//     (IDCANCEL unless setDialogDefault says otherwise).
//   - File and colour dialogs: answers queued in order; an empty queue cancels.
#pragma once

#include "mfc/CResponder.h"
#include "mfc/DialogScript.h"

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

class CScriptedResponder : public CResponder {
public:
    void answerMessage(std::string pattern, int answer, unsigned times = 1);
    void addDialog(UINT dialogId, DialogScript script);
    void addDialog(std::string title, DialogScript script);
    void setDialogDefault(int buttonId) { m_dialogDefault = buttonId; }
    // Queues a file dialog answer: a full path, and the filter chosen (1-based; 0 leaves the
    // filter the dialog came up with, as a user who only picks a file does).
    void addFile(std::string path, int filterIndex = 0);
    void addFileCancel();
    void addColor(COLORREF color);
    void addColorCancel();

    struct DialogRound {
        UINT id;
        std::string title;
        int round;
    };
    // Every dialog round played, every file dialog request, and every scripted action that a
    // user could not have done.
    const std::vector<DialogRound>& dialogRounds() const { return m_rounds; }
    const std::vector<FileDialogRequest>& fileRequests() const { return m_fileRequests; }
    const std::vector<std::string>& refusedActions() const { return m_refused; }
    // The questions (boxes with more than an OK button) that no rule answered, so that a
    // script can tell its user which one still needs an answer.
    const std::vector<std::string>& unansweredQuestions() const { return m_unanswered; }
    // Scripts and answers queued but never used, so a test can see that everything was asked.
    std::size_t unusedScripts() const;

    int answerMessageBox(const std::string& text, UINT type) override;
    void actOnDialog(CDialog& dialog, int round) override;
    bool chooseFile(FileDialogRequest& request, int round) override;
    bool chooseColor(COLORREF& color) override;

private:
    struct MessageRule {
        std::string pattern;
        int answer;
        unsigned remaining;  // 0: for ever
    };
    std::vector<MessageRule> m_messageRules;
    std::map<UINT, std::deque<DialogScript>> m_scriptsById;
    std::map<std::string, std::deque<DialogScript>> m_scriptsByTitle;
    int m_dialogDefault = IDCANCEL;
    std::deque<std::optional<std::pair<std::string, int>>> m_files;
    std::deque<std::optional<COLORREF>> m_colors;
    std::vector<DialogRound> m_rounds;
    std::vector<FileDialogRequest> m_fileRequests;
    std::vector<std::string> m_refused;
    std::vector<std::string> m_unanswered;
};
