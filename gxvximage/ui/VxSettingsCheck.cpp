#include "ui/VxSettingsCheck.h"

#include "base/VxStringIds.h"

#include "host/core/AString.h"
#include "mfc/AfxMessageBox.h"

void showUnusableSettings(const std::string& why)
{
    AString text;
    text.Format(AString::loadString(vxres::kSettingsCannotBeUsed).c_str(), why.c_str());
    AfxMessageBox(text.c_str(), MB_OK | MB_ICONSTOP);
}
