// LensView: what one eye sees through a lens sheet laid on an interlaced print. Each lens
// focuses on a band of the strip under it, as wide as one view's share of the strip; the
// viewing angle slides the band from one edge of the strip (-1) to the other (+1). The lens
// shows the average of the print under the band, the parts of pixels it covers included, so a
// pitch that is not a whole number of pixels blends neighbouring columns as a real lens does
// rather than cutting the picture into slices. One value a lens across the lenses (the print's
// real resolution through the sheet) and the same spacing along them, so the card keeps its
// shape. Only the print rows the view samples are read.
#pragma once

#include "status/Expected.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace vx_doz {

struct LensSheet {
    double dpi = 0;           // printer dots per inch of the interlaced print
    double lpi = 0;           // lenses per inch of the sheet
    bool horizontal = false;  // lenses run across: the views alternate by rows
    int views = 0;            // views under each lens; 0 takes a band of an eighth of the strip
};

// The interlaced print as the view reads it: its size and any row, 3 bytes a pixel (RGB).
struct PrintRows {
    int width = 0;
    int height = 0;
    // Fills row y; false when it cannot be made.
    std::function<bool(int y, uint8_t* rgb)> read;
};

struct LensPicture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;  // rows packed tightly
};

// The view from angle (-1 to 1), at most maxSide pixels on a side (lenses are skipped evenly
// when there are more). stop is asked between rows; when it says true the view is dropped as
// cancelled. A failure when the print cannot be read or has no lens pitch.
gxv::Expected<LensPicture> lookThroughLenses(const PrintRows& print, const LensSheet& sheet, double angle,
                                             int maxSide, const std::function<bool()>& stop);

// A part of the print in print pixels.
struct PrintRegion {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// The loupe: region of the print at the print's own resolution, pixel for pixel, reading only
// the rows it covers. A region reaching past an edge is slid back inside (and kept to
// maxSide and the print's size), so the loupe held over an edge shows the edge; region then
// says where it looked. Stopped and failed as lookThroughLenses.
gxv::Expected<LensPicture> cutLoupe(const PrintRows& print, PrintRegion& region, int maxSide,
                                    const std::function<bool()>& stop);

}  // namespace vx_doz
