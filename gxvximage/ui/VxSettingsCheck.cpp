#include "ui/VxSettingsCheck.h"

#include "image/AVXProductionParams.h"
#include "ui/VxStringIds.h"

#include "host/AString.h"
#include "mfc/AfxMessageBox.h"

#include <string>

bool acceptUsableSettings(const AVXProductionParams& params)
{
    std::string why;
    if (params.isUsable(why))
        return true;
    AString text;
    text.Format(AString::loadString(vxres::kSettingsCannotBeUsed).c_str(), why.c_str());
    AfxMessageBox(text.c_str(), MB_OK | MB_ICONSTOP);
    return false;
}
