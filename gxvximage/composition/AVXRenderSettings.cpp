#include "composition/AVXRenderSettings.h"

#include "image/AVXImage.h"
#include "ui/AFlattenOptionsDlg.h"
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

    // A flattened package stored with such settings could not be interlaced, nor even loaded
    // again at a sensible size: the user corrects them or cancels.
    AVXProductionParams entered;
    const bool chosen = dlg.askUntilUsable([&] {
        entered = params;
        entered.setPrint(dlg.m_outputWidth, dlg.m_printerResolution, dlg.m_lensLpi, dlg.horizontalLenses());
        return entered.whyUnusable();
    });
    if (!chosen)
        return false;
    params = entered;
    views = dlg.m_numberOfViews;
    packageName = dlg.m_name;
    return true;
}
