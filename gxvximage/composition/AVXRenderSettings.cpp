/*
 * Seeds render settings from the main package: the given name, its frame count as views, and its
 * print parameters.
 */
#include "composition/AVXRenderSettings.h"

#include "image/AVXImage.h"

AVXRenderSettings AVXRenderSettings::fromMainPackage(const AVXImage& main, const std::string& name)
{
    AVXRenderSettings settings;
    settings.packageName = name;
    settings.views = main.getNumberOfFrames();
    main.getProductionParams(settings.params);
    return settings;
}
