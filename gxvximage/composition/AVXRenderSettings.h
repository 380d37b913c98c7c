// AVXRenderSettings: what a flatten of a composite view is asked for in "Render Settings": the
// name of the package to make, how many views to render and the print they are made for. The
// composite view, its property page and the export filter each seed it from their own
// defaults; the tools ask the user to confirm it (askRenderSettings).
#pragma once

#include "image/AVXProductionParams.h"

#include <string>

class AVXImage;

class AVXRenderSettings {
public:
    std::string packageName;
    int views = 0;
    // Width, resolution and pitch come from the dialog; rotate and flip from its orientation;
    // the output file name stays as it was seeded.
    AVXProductionParams params;

    // Seeded from the main package of a composite view: its print settings and its number of
    // frames.
    static AVXRenderSettings fromMainPackage(const AVXImage& main, const std::string& name);
};
