/*
 * Fills the loaded refusal text with the reason and shows it in a stop box, as a refusal of the
 * dialog.
 */
#include "ui/VxSettingsCheck.h"

#include "base/VxStringIds.h"

#include "host/core/AString.h"
#include "mfc/AfxMessageBox.h"

void showUnusableSettings(CDialog& dialog, const std::string& why)
{
    AString text;
    text.Format(AString::loadString(vxres::kSettingsCannotBeUsed).c_str(), why.c_str());
    AfxRefusalMessageBox(dialog, 0, text.c_str(), MB_OK | MB_ICONSTOP);
}
