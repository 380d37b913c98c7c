// APixelSource: where a bitmap's pixels come from while they are not in memory. A bitmap with a
// source knows its size and layout at once and asks the source for its raster only when its
// pixels are first needed; a raster that is still as the source made it may be given back to
// free its memory and made again later. Sources are shared: duplicates of an unchanged bitmap
// share the source instead of copying the pixels.
#pragma once

#include "status/Expected.h"

#include <memory>

class HTOBitmap;

class APixelSource {
public:
    virtual ~APixelSource();

    // Makes the raster, or says why it cannot (naming the file it comes from).
    virtual gxv::Expected<std::unique_ptr<HTOBitmap>> makeRaster() = 0;
};
