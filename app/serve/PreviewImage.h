// PreviewImage: pictures for the page, as PNG bytes made in memory: a frame scaled to fit a
// size, and the lens preview, which shows what the eye sees through a lens sheet from one
// viewing angle. The lens preview reads the interlaced print's own rows (not the frames it was
// made from), so a pitch that does not match the sheet, or a view bleeding into the next, shows
// as it would on the printed card. It reads only the rows its pixels sample, so even a poster's
// preview costs a few hundred print rows.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class HTOBitmap;

namespace PreviewImage {

// The raster scaled (nearest pixel) so that its larger side is at most maxSide, as a PNG.
// Empty when the raster has no pixels of a kind a preview shows.
std::string framePng(const HTOBitmap& raster, int maxSide);

struct LensSheet {
    double dpi = 0;           // printer dots per inch of the interlaced print
    double lpi = 0;           // lenses per inch of the sheet
    bool horizontal = false;  // lenses run across: the views alternate by rows
};

// The interlaced print as the preview reads it: its size and any row, 3 bytes a pixel (RGB).
struct PrintRows {
    int width = 0;
    int height = 0;
    // Fills row y; false when it cannot be made.
    std::function<bool(int y, uint8_t* rgb)> read;
};

// What one eye sees through the sheet laid on the print: each lens shows the part of its strip
// that the angle (-1 the left edge of the lens's view, +1 the right) looks at. One pixel a lens
// across the lenses, the same scale along them, at most maxSide pixels. stop is asked between
// rows: when it says true the preview is dropped. Empty with the reason in error when the print
// cannot be read, has no lens pitch, or the preview was stopped.
std::string lensPng(const PrintRows& print, const LensSheet& sheet, double angle, int maxSide,
                    const std::function<bool()>& stop, std::string& error);

}  // namespace PreviewImage
