// ABitmapTiffReader: TIFF pictures through libtiff's RGBA interface, so strips, tiles, every
// photometric interpretation and bit depth it knows are read, a band of rows at a time. Extra
// alpha samples become the mask; colour is given back unassociated. The orientation tag (1 to
// 8) and an embedded RGB or grey profile are applied; a CMYK picture with its own profile is
// read as inks and converted through it. A file of several pages is read only at the page
// asked for.
#pragma once

#include "host/formats/ABitmapFileReader.h"

#include <cstdio>
#include <string>

class ABitmapTiffReader {
public:
    // Reads the picture that starts at file's position, or says why it cannot. The caller owns
    // the file.
    static gxv::Expected<std::unique_ptr<ABitmap>> read(FILE* file, const ABitmapReadLimits& limits);
};
