// BrowserResponder: the user of every dialog, message box and file or colour choice is the
// person at the page. Each question is published as data (a dialog as its controls' live
// state, not as a page of its own, so that one renderer in the page draws every dialog of the
// module) and the worker waits for the page's answer. A value the dialog refuses is told in the
// dialog's next round, beside the field, with what the user typed still there; settings refused
// once the dialog closed are told inside it when its caller shows it again.
#pragma once

#include "mfc/CResponder.h"
#include "mfc/CWnd.h"

#include <nlohmann/json.hpp>

class ServeState;
class Workspace;

class BrowserResponder : public CResponder {
public:
    BrowserResponder(ServeState& state, const Workspace& workspace);

    int answerMessageBox(const std::string& text, UINT type) override;
    int answerRefusal(CDialog& dialog, int controlId, const std::string& text, UINT type) override;
    void actOnDialog(CDialog& dialog, int round) override;
    bool chooseFile(FileDialogRequest& request, int round) override;
    bool chooseColor(COLORREF& color) override;

    // A refusal left for a dialog that did not come back is shown as a box of its own, so that
    // nothing the module said is lost; called before any other question and at a job's end.
    void showLeftRefusal();

    // The dialog as the page draws it: its title and its controls in tab order.
    static nlohmann::json describe(const CDialog& dialog);
    // One control as the page draws it, for tool pages too.
    static nlohmann::json describe(const ControlState& control);

private:
    // A round of a dialog being played, and the last refusal met in it.
    struct Round {
        const CDialog* dialog = nullptr;
        int round = 0;
        int control = 0;
        std::string refusal;
    };

    ServeState& m_state;
    const Workspace& m_workspace;
    Round* m_playing = nullptr;
    // The refusal of a round, shown when its dialog asks for the next round.
    Round m_refused;
};
