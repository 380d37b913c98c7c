// ABitmapPngWriter: writes a host bitmap as a PNG file through libpng, at the bitmap's
// resolution (pHYs). Colour bitmaps become 8-bit RGB, grey ones 8-bit grey; a transparent
// bitmap's mask (or a 32-bit raster's alpha) becomes the alpha channel, so what
// ABitmapFileReader reads back is the same bitmap. The file appears only once complete.
#pragma once

#include "host/core/AFilePath.h"

#include "status/Status.h"

class ABitmap;

class ABitmapPngWriter {
public:
    // Writes bitmap's final raster to path; a failure says "<path>: <reason>", and then no
    // file of that name was made or changed.
    static gxv::Status write(const ABitmap& bitmap, const AFilePath& path);
};

inline gxv::Status writePngFile(const ABitmap& bitmap, const AFilePath& path)
{
    return ABitmapPngWriter::write(bitmap, path);
}
