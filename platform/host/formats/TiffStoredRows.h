// The rows of a TIFF picture of contiguous samples as stored (8 or 16 bits a sample, 16-bit
// ones in the machine's byte order, as libtiff hands them over), top to bottom, from its strips
// or from its tiles a row of tiles at a time. For pictures whose samples the readers convert
// themselves rather than through libtiff's RGBA reader: inks and 16-bit colour.
#pragma once

#include <tiffio.h>

#include <cstddef>
#include <cstdint>
#include <vector>

class TiffStoredRows {
public:
    // The file is at the picture's directory; `width` pixels of `samples` samples of
    // `bytesPerSample` bytes.
    TiffStoredRows(TIFF* tiff, int width, int samples, int bytesPerSample = 1);

    // Row y, asked for in order; null when it cannot be read.
    const uint8_t* row(uint32_t y);

private:
    bool readTileRow(uint32_t top);

    TIFF* m_tiff;
    int m_width;
    size_t m_pixelBytes;
    size_t m_rowBytes = 0;
    uint32_t m_tileWidth = 0, m_tileLength = 0;
    uint32_t m_bandTop = 0;
    bool m_bandRead = false;
    std::vector<uint8_t> m_tile, m_band;
};
