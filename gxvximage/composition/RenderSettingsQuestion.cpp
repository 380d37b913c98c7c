#include "composition/RenderSettingsQuestion.h"

#include "composition/AVXRenderSettings.h"
#include "ui/AFlattenOptionsDlg.h"

bool askRenderSettings(AVXRenderSettings& settings)
{
    AFlattenOptionsDlg dlg;
    dlg.m_name = settings.packageName;
    dlg.m_numberOfViews = settings.views;
    dlg.m_outputWidth = settings.params.m_width;
    dlg.m_lensLpi = settings.params.m_lpi;
    dlg.m_printerResolution = settings.params.m_dpi;
    dlg.m_orientation = settings.params.m_horizontalFlip ? 1 : 0;

    // A flattened package stored with such settings could not be interlaced, nor even loaded
    // again at a sensible size: the user corrects them or cancels.
    AVXProductionParams entered;
    const bool chosen = dlg.askUntilUsable([&] {
        entered = settings.params;
        entered.setPrint(dlg.m_outputWidth, dlg.m_printerResolution, dlg.m_lensLpi, dlg.horizontalLenses());
        return entered.whyUnusable();
    });
    if (!chosen)
        return false;
    settings.params = entered;
    settings.views = dlg.m_numberOfViews;
    settings.packageName = dlg.m_name;
    return true;
}
