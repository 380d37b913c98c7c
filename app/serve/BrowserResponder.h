// BrowserResponder: the user of every dialog, message box and file or colour choice is the
// person at the page. Each question is published as data (a dialog as its controls' live
// state, not as a page of its own, so that one renderer in the page draws every dialog of the
// module) and the worker waits for the page's answer. A dialog that refuses a value shows its
// message box the same way, and then comes back for another round.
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
    void actOnDialog(CDialog& dialog, int round) override;
    bool chooseFile(FileDialogRequest& request, int round) override;
    bool chooseColor(COLORREF& color) override;

    // The dialog as the page draws it: its title and its controls in tab order.
    static nlohmann::json describe(const CDialog& dialog);
    // One control as the page draws it, for tool pages too.
    static nlohmann::json describe(const ControlState& control);

private:
    ServeState& m_state;
    const Workspace& m_workspace;
};
