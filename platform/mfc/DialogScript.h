// DialogScript: one round of a user's work on a dialog, written down in order, e.g.
//     DialogScript().type(1159, "10").focus(1051).check(1030, true).click(IDOK)
// Played by CScriptedResponder. An action that a real user could not do (a disabled control, a
// closed dialog) is skipped and reported, so that a test can tell its script went wrong.
#pragma once

#include "mfc/AfxTypes.h"

#include <functional>
#include <string>
#include <vector>

class CDialog;

class DialogScript {
public:
    // Types text into an edit control, replacing what it held.
    DialogScript& type(int id, std::string text);
    // Clicks a button, check box or radio button.
    DialogScript& click(int id);
    // Clicks a check box only when its state differs from checked.
    DialogScript& check(int id, bool checked);
    // Chooses entry index of a combo box.
    DialogScript& select(int id, int index);
    // Moves the focus to a control (firing the kill-focus handler of the one that had it).
    DialogScript& focus(int id);
    DialogScript& ok() { return click(IDOK); }
    DialogScript& cancel() { return click(IDCANCEL); }
    // Anything else, done directly on the dialog.
    DialogScript& then(std::function<void(CDialog&)> action);

    // Plays the actions until the dialog closes; descriptions of refused actions go to refused.
    void play(CDialog& dialog, std::vector<std::string>& refused) const;
    bool empty() const { return m_actions.empty(); }

private:
    struct Action {
        std::string description;
        std::function<bool(CDialog&)> run;
    };
    DialogScript& add(std::string description, std::function<bool(CDialog&)> run);
    std::vector<Action> m_actions;
};
