// ADepthPreview: the views that "Create Views from Depth Map..." would make from a picture and
// its map, at a size a screen shows, without writing a package: a page lets the designer try
// depths and watch the views wiggle before the package is made.
//
// The picture and the map are brought down to the preview's size once; each view is then
// rendered from those few pixels by the same renderer and rules as the package's views, the
// shift per inch of depth scaled with the picture, so a preview moves as the package will.
#pragma once

#include "tools/ADepthViewsCreateTool.h"

#include "status/Expected.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ABitmap;

class ADepthPreview {
public:
    // picture and its grey map (as ADepthViewsCreateTool::readPictureAndMap gives them) at most
    // maxSide pixels on the larger side, or why map cannot be picture's map.
    static gxv::Expected<std::unique_ptr<ADepthPreview>> make(const ABitmap& picture, const ABitmap& map,
                                                              int maxSide);

    int width() const { return m_width; }
    int height() const { return m_height; }

    // View `view` of settings.views, R, G, B rows packed; a failure when the depths cannot be
    // placed in the picture at its own size (the package would be refused so too).
    gxv::Expected<std::vector<uint8_t>> render(const ADepthViewsCreateTool::Settings& settings,
                                               int view) const;

private:
    int m_width = 0;
    int m_height = 0;
    int m_fullWidth = 0;
    double m_widthInches = 0;
    std::vector<uint8_t> m_rgb;
    std::vector<uint16_t> m_levels;
};
