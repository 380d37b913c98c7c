// ABitmapPngReader: PNG pictures through libpng: every bit depth and colour type; 16-bit samples
// are narrowed to 8 with rounding, a palette or grey picture becomes RGB, and an alpha channel (or
// a tRNS transparency) becomes the mask.
#pragma once

#include "host/formats/ABitmapFileReader.h"

#include <cstdio>
#include <string>

class ABitmapPngReader {
public:
    // Reads the picture that starts at file's position, or says why it cannot. The caller owns
    // the file.
    static gxv::Expected<std::unique_ptr<ABitmap>> read(FILE* file, const ABitmapReadLimits& limits);
};
