// ABitmapPngWriter: writes a host bitmap as a PNG file through libpng, at the bitmap's
// resolution (pHYs). Colour bitmaps become 8-bit RGB, grey ones 8-bit grey; a transparent
// bitmap's mask (or a 32-bit raster's alpha) becomes the alpha channel, so what
// ABitmapFileReader reads back is the same bitmap. The file appears only once complete.
#pragma once

#include "host/core/AFilePath.h"

#include <string>

class ABitmap;

class ABitmapPngWriter {
public:
    // Writes bitmap's final raster to path; false with "<path>: <reason>" in error, and then
    // no file of that name was made or changed.
    static bool write(const ABitmap& bitmap, const AFilePath& path, std::string& error);
};

inline bool writePngFile(const ABitmap& bitmap, const AFilePath& path, std::string& error)
{
    return ABitmapPngWriter::write(bitmap, path, error);
}
