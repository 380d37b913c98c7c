// The pixels of a pitch test print, generated one row at a time.
//
// The print is a column of horizontal strips, one per LPI value, each spanning the full
// width (a lens pitch error adds up across the print, so a wide strip shows it best).
// From top to bottom a strip has a label band, white with the strip's LPI value written in
// black and repeated along the width, then a line band of vertical black lines at exactly
// that LPI. Strips are separated by a few blank rows.
//
// Lines: the pitch is p = DPI / LPI pixels and lens k covers [k*p, (k+1)*p). Every position
// is computed from k directly, never by adding p up, so a fractional pitch does not drift
// however wide the print is.
//  - normal: a black bar over the first half of every lens, columns [round(k*p),
//    round((k+0.5)*p)). Half-on, half-off gives the strongest moire when the pitch is off.
//  - midlines only: a thin black line at the centre of every lens, about p/8 wide (at least
//    one pixel), centred on round((k+0.5)*p). Useful with wide lenses, where full bars
//    waste ink and make the centre hard to judge.
#pragma once

#include "doz/base/RowSource.h"

#include <string>
#include <vector>

namespace vx_doz {

class PitchTestRows : public RowSource {
public:
    // One strip of the print: its LPI and the label written on it.
    struct Strip {
        double lpi = 0.0;
        std::string label;
    };

    // The caller has checked the values: dpi > 0, every pitch dpi/lpi >= 2 pixels, width >= 1,
    // stripRows >= kMinStripRows, at least one strip.
    PitchTestRows(double dpi, std::vector<Strip> strips, int width, int stripRows, bool midLinesOnly);

    // Fewest rows a strip may have: a one-scale label band and a few rows of lines.
    static constexpr int kMinStripRows = 16;

    // Pixel rows of the blank gap between strips for a given DPI.
    static int gapRowsFor(double dpi);

    int width() const override { return width_; }
    int height() const override { return height_; }
    int bytesPerPixel() const override { return 3; }
    gxv::Status read(int y, uint8_t* out) override;

    // Layout, for callers that place things on the print and for checks.
    int stripCount() const { return int(strips_.size()); }
    int stripRows() const { return stripRows_; }
    int gapRows() const { return gapRows_; }
    int labelRows() const { return labelRows_; }
    int labelScale() const { return labelScale_; }
    int stripTop(int strip) const { return strip * (stripRows_ + gapRows_); }

private:
    void fillLineRow(const Strip& strip, uint8_t* out) const;
    void fillLabelRow(const Strip& strip, int rowInBand, uint8_t* out) const;

    double dpi_;
    std::vector<Strip> strips_;
    int width_;
    int stripRows_;
    int gapRows_;
    int labelScale_;
    int labelRows_;
    int height_;
    bool midLinesOnly_;

    // The line band of a strip is the same in every row, so it is drawn once per strip.
    std::vector<uint8_t> lineRow_;
    int lineRowStrip_ = -1;
};

}  // namespace vx_doz
