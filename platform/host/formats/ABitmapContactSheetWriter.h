// ABitmapContactSheetWriter: several bitmaps laid out in a grid of thumbnails on one sheet,
// each scaled down (never up) with a smoothing filter to fit its cell and numbered from 1
// under it, so a person can look over a package's views at a glance before printing. The
// sheet is written as a PNG file.
#pragma once

#include "host/core/AFilePath.h"

#include "status/Expected.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ABitmap;

struct AContactSheetOptions {
    int thumbnailSize = 256;  // largest side of a thumbnail, in pixels
    int columns = 0;          // 0: as many as make the sheet roughly square
    int gap = 8;              // pixels between thumbnails and around the sheet
    bool labels = true;       // the number of each picture under it
    uint8_t background[3] = {255, 255, 255};
};

class ABitmapContactSheetWriter {
public:
    // The sheet as a new 24-bit bitmap at 72 dpi, or why there is none (no bitmaps, one
    // without pixels, a sheet too large for the raster toolkit).
    static gxv::Expected<std::unique_ptr<ABitmap>> make(const std::vector<const ABitmap*>& bitmaps,
                                                        const AContactSheetOptions& options);
    // make, then the sheet written to path as PNG.
    static gxv::Status write(const std::vector<const ABitmap*>& bitmaps, const AFilePath& path,
                             const AContactSheetOptions& options);

    // The sheet's pixel size for count pictures, as make lays them out.
    static void sheetSize(int count, const AContactSheetOptions& options, int& width, int& height);
};
