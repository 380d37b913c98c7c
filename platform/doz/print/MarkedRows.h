// The print with its lens-alignment bars: the interlaced image passed through, with bars
// above and below it (beside it when the lenses run horizontally) whose lines follow the lens
// pitch, one dark and one light band a lens. A print shop lays the lens sheet on the bars
// first: a sheet that is skewed or of another pitch shows there at once as broad fringes.
// Like the lenses, the bands are placed from each pixel's index (lens k starts at
// k x DPI / LPI), so fractional pitches never drift.
#pragma once

#include "doz/base/PrintOptions.h"
#include "doz/base/RowSource.h"

#include <vector>

namespace vx_doz {

class MarkedRows : public RowSource {
public:
    // `image` (not owned) is the interlaced image; `barPixels` the depth of each bar.
    MarkedRows(RowSource& image, double dpi, double lpi, bool rotate, MarkPlace place, int barPixels);

    // Pixels the bars add across the print's height (or width, when rotated).
    static int addedPixels(MarkPlace place, int barPixels);

    int width() const override { return width_; }
    int height() const override { return height_; }
    int bytesPerPixel() const override { return 3; }
    gxv::Status read(int y, uint8_t* out) override;

private:
    // Whether print pixel p (across the lenses) lies in the first, dark half of its lens.
    bool isDark(int p) const;

    RowSource& image_;
    double dpi_;
    double lpi_;
    bool rotate_;
    int before_;  // bar pixels above (left of) the image
    int width_;
    int height_;
    std::vector<uint8_t> barRow_;  // a row of the bars above and below, made once
};

}  // namespace vx_doz
