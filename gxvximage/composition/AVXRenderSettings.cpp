#include "composition/AVXRenderSettings.h"

#include "image/AVXImage.h"
#include "ui/AFlattenOptionsDlg.h"
#include "ui/VxSettingsCheck.h"
#include "base/VxStringIds.h"


AVXRenderSettings AVXRenderSettings::fromMainPackage(const AVXImage& main, const std::string& name)
{
    AVXRenderSettings settings;
    settings.packageName = name;
    settings.views = main.getNumberOfFrames();
    main.getProductionParams(settings.params);
    return settings;
}

bool AVXRenderSettings::ask()
{
    AFlattenOptionsDlg dlg;
    dlg.m_name = packageName;
    dlg.m_numberOfViews = views;
    dlg.m_outputWidth = params.m_width;
    dlg.m_lensLpi = params.m_lpi;
    dlg.m_printerResolution = params.m_dpi;
    dlg.m_orientation = params.m_horizontalFlip ? 1 : 0;

    for (;;) {
        if (dlg.DoModal() != IDOK)
            return false;
        AVXProductionParams entered = params;
        entered.m_width = dlg.m_outputWidth;
        entered.m_dpi = dlg.m_printerResolution;
        entered.m_lpi = dlg.m_lensLpi;
        entered.m_rotate = 0;
        entered.m_horizontalFlip = dlg.m_orientation == 1 ? 1 : 0;
        // A flattened package stored with such settings could not be interlaced, nor even
        // loaded again at a sensible size: the user corrects them or cancels.
        std::string why;
        if (!entered.isUsable(why)) {
            showUnusableSettings(why);
            continue;
        }
        params = entered;
        views = dlg.m_numberOfViews;
        packageName = dlg.m_name;
        return true;
    }
}
