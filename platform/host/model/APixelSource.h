// APixelSource: where a bitmap's pixels come from while they are not in memory. A bitmap with a
// source knows its size and layout at once and asks the source for its raster only when its
// pixels are first needed; a raster that is still as the source made it may be given back to
// free its memory and made again later. Sources are shared: duplicates of an unchanged bitmap
// share the source instead of copying the pixels.
#pragma once

#include <memory>
#include <string>

class HTOBitmap;

class APixelSource {
public:
    virtual ~APixelSource();

    // Makes the raster; null with the reason (naming the file it comes from) in why.
    virtual std::unique_ptr<HTOBitmap> makeRaster(std::string& why) = 0;
};
