// PreviewImage: pictures for the page, as PNG bytes made in memory: a frame scaled to fit a
// size, and the lens preview, which shows what the eye sees through a lens sheet from one
// viewing angle. The lens preview reads the interlaced print's own rows (not the frames it was
// made from), so a pitch that does not match the sheet, or a view bleeding into the next, shows
// as it would on the printed card. It reads only the rows its pixels sample, so even a poster's
// preview costs a few hundred print rows.
#pragma once

#include "doz/print/LensView.h"

#include <cstdint>
#include <functional>
#include <string>

class HTOBitmap;

namespace PreviewImage {

// width x height RGB pixels (rows packed tightly) as a PNG; empty when they cannot be encoded.
std::string rgbPng(int width, int height, const uint8_t* rgb);

// The raster scaled (nearest pixel) so that its larger side is at most maxSide, as a PNG.
// Empty when the raster has no pixels of a kind a preview shows.
std::string framePng(const HTOBitmap& raster, int maxSide);

using LensSheet = vx_doz::LensSheet;
using PrintRows = vx_doz::PrintRows;

// What one eye sees through the sheet laid on the print (vx_doz::lookThroughLenses) as a PNG,
// or why it cannot be seen; a PNG that cannot be encoded comes back empty.
gxv::Expected<std::string> lensPng(const PrintRows& print, const LensSheet& sheet, double angle, int maxSide,
                                   const std::function<bool()>& stop);

}  // namespace PreviewImage
