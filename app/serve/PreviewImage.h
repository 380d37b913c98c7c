// PreviewImage: pictures for the page, as PNG bytes made in memory: a frame scaled to fit a
// size, and the lens preview, which shows what the eye sees through a lens sheet from one
// viewing angle. The lens preview reads the interlaced print itself (not the frames it was
// made from), so a pitch that does not match the sheet, or a view bleeding into the next, shows
// as it would on the printed card.
#pragma once

#include <string>

class HTOBitmap;

namespace PreviewImage {

// The raster scaled (nearest pixel) so that its larger side is at most maxSide, as a PNG.
// Empty when the raster has no pixels of a kind a preview shows.
std::string framePng(const HTOBitmap& raster, int maxSide);

struct LensSheet {
    double dpi = 0;       // printer dots per inch of the interlaced print
    double lpi = 0;       // lenses per inch of the sheet
    bool horizontal = false; // lenses run across: the views alternate by rows
};

// What one eye sees through the sheet laid on the interlaced TIFF at tiffPath: each lens shows
// the part of its strip that the angle (-1 the left edge of the lens's view, +1 the right)
// looks at. One pixel a lens across the lenses, the same scale along them, at most maxSide
// pixels. Empty with the reason in error when the TIFF cannot be read.
std::string lensPng(const std::string& tiffPath, const LensSheet& sheet, double angle, int maxSide,
                    std::string& error);

} // namespace PreviewImage
