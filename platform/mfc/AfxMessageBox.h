// AfxMessageBox: shows a message to the user, which here means: asks the installed responder
// for the button pressed, records the message in AfxMessageLog, and returns that button.
//
// Without a responder (or when it answers with a button the box does not have) the box gets its
// safe answer, the one that changes nothing: OK for a plain message, No for a Yes/No question,
// Cancel where there is a Cancel button, Abort for Abort/Retry/Ignore.
#pragma once

#include "mfc/AfxTypes.h"

#include <functional>
#include <string>

class CDialog;

int AfxMessageBox(const char* text, UINT type = MB_OK, UINT helpId = 0);
inline int AfxMessageBox(const std::string& text, UINT type = MB_OK, UINT helpId = 0)
{
    return AfxMessageBox(text.c_str(), type, helpId);
}
// Shows why a value of the open dialog was refused, as AfxMessageBox does, through the
// responder's answerRefusal (controlId: the refused field, 0 for none). Also for a dialog that
// just closed and that its caller shows again at once (settings it cannot use).
int AfxRefusalMessageBox(CDialog& dialog, int controlId, const std::string& text, UINT type);
// Shows the string-table entry id, through the loader installed with AfxSetStringLoader.
int AfxMessageBox(UINT stringId, UINT type = MB_OK, UINT helpId = static_cast<UINT>(-1));

// The safe answer of a box type, as described above.
int AfxSafeMessageBoxAnswer(UINT type);
// Whether answer is one of the buttons of a box type.
bool AfxMessageBoxOffers(UINT type, int answer);

// Installs the function that turns a string ID into text (the host's string table). Without one,
// or for an unknown ID, the text is "String #<id>", so that the message still says something.
void AfxSetStringLoader(std::function<std::string(UINT)> loader);
std::string AfxLoadString(UINT stringId);

// Replaces %1 and %2 in format by the two texts, as the framework's message formatting does.
std::string AfxFormatString2(const std::string& format, const std::string& first, const std::string& second);
