// CResponder: plays the user. Every message box, modal dialog, file dialog and colour dialog of
// the process asks the installed responder for the user's part: gxhost installs one built from
// its options, tests install a scripted one. Without a responder every question gets its safe
// answer (see AfxMessageBox.h) and every dialog is cancelled.
#pragma once

#include "mfc/AfxTypes.h"
#include "mfc/FileDialogRequest.h"

#include <string>

class CDialog;

class CResponder {
public:
    virtual ~CResponder() = default;

    // The button pressed on a message box of the given type (MB_*); an answer that the box does
    // not offer is replaced by the box's safe answer.
    virtual int answerMessageBox(const std::string& text, UINT type) = 0;
    // The framework refused a value of an open dialog: text says why, and controlId is the
    // field, which now has the focus (0: the dialog as a whole). A message box like any other,
    // unless the responder draws the dialog itself and can show the message there, beside the
    // field. The dialog may also have just closed, its caller about to show it again.
    virtual int answerRefusal(CDialog& dialog, int controlId, const std::string& text, UINT type)
    {
        (void)dialog;
        (void)controlId;
        return answerMessageBox(text, type);
    }
    // The user's turn on an open modal dialog: act on its controls through CDialog's user* calls
    // and usually end with a button. round counts from 0 and grows each time the dialog is still
    // open afterwards (a refused entry, a disabled OK); a few rounds on, the dialog is cancelled.
    virtual void actOnDialog(CDialog& dialog, int round) = 0;
    // Fills request.chosenPath (and chosenFilterIndex) and returns true for OK, false for Cancel.
    // round grows when the dialog asks again (a refused overwrite, a missing file).
    virtual bool chooseFile(FileDialogRequest& request, int round) = 0;
    // Sets color to the chosen one and returns true for OK; color comes in as the initial colour.
    virtual bool chooseColor(COLORREF& color) = 0;
};

// Installs the process-wide responder (not owned; null for none) and returns the previous one.
CResponder* AfxSetResponder(CResponder* responder);
CResponder* AfxGetResponder();

// Installs a responder for the lifetime of the scope and puts the previous one back.
class AfxResponderScope {
public:
    explicit AfxResponderScope(CResponder& responder) : m_previous(AfxSetResponder(&responder)) {}
    ~AfxResponderScope() { AfxSetResponder(m_previous); }
    AfxResponderScope(const AfxResponderScope&) = delete;
    AfxResponderScope& operator=(const AfxResponderScope&) = delete;

private:
    CResponder* m_previous;
};
