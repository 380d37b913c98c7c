// ABitmapJpegReader: JPEG pictures through libjpeg-turbo: grey and colour pictures become RGB,
// turned upright by their EXIF orientation and converted to sRGB from an embedded profile;
// CMYK and YCCK pictures are converted (Adobe's inverted CMYK included), and a file that ends
// before its last row is refused rather than padded with grey.
#pragma once

#include "host/formats/ABitmapFileReader.h"

#include <cstdio>
#include <string>

class ABitmapJpegReader {
public:
    // Reads the picture that starts at file's position, or says why it cannot. The caller owns
    // the file.
    static gxv::Expected<std::unique_ptr<ABitmap>> read(FILE* file, const ABitmapReadLimits& limits);
};
