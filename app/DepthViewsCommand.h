// gxhost depth-views: a picture and its depth map (PNG, JPEG or TIFF, the map grey, 8 or 16
// bits) become a new 3D image through the module's Create Views from Depth Map tool, as a user
// would do it in a document: both are placed and selected, picture first, the tool runs with
// its settings dialog filled from the options, and the new image's package is saved as
// FOLDER/NAME/NAME.vxv.
#pragma once

#include "HostCommand.h"

#include "status/Status.h"

#include <optional>
#include <string>

class DepthViewsCommand : public HostCommand {
public:
    void addTo(CLI::App& app) override;
    int run(HostSession& session) override;

private:
    // Reads and places the picture and the map, and selects them.
    gxv::Status placePictures(HostSession& session) const;

    std::string m_picture;
    std::string m_map;
    std::string m_folder;
    std::string m_name;
    int m_views = 12;
    double m_near = 0.5;
    double m_far = -0.5;
    std::optional<double> m_lpi;
    std::optional<double> m_dpi;
    std::optional<double> m_width;
    bool m_blackNear = false;
    int m_smooth = 0;
};
