/*
 * Joins a failure message and its reason into one text and shows that text in a message box.
 */
#include "ui/VxFailureBox.h"

#include "mfc/AfxMessageBox.h"

AString withReason(const AString& message, const std::string& reason)
{
    // An empty reason returns the message as it is, with no trailing line break.
    if (reason.empty())
        return message;
    return AString((message.str() + "\n" + reason).c_str());
}

int showFailure(const AString& message, const std::string& reason, UINT type)
{
    return AfxMessageBox(withReason(message, reason).c_str(), type);
}
