/*
 * Reads a TIFF picture's stored rows either one scanline at a time from strips, or by assembling a
 * band of full rows from one row of tiles. Rows asked for in order therefore read each tile once.
 */
#include "host/formats/TiffStoredRows.h"

#include <algorithm>

TiffStoredRows::TiffStoredRows(TIFF* tiff, int width, int samples, int bytesPerSample)
    : m_tiff(tiff), m_width(width), m_pixelBytes(size_t(samples) * size_t(bytesPerSample))
{
    m_rowBytes = size_t(width) * m_pixelBytes;
    // A tiled picture is read a whole row of tiles at a time, so m_band holds m_tileLength full
    // rows. A strip picture needs one scanline, and the buffer is at least a row wide.
    if (TIFFIsTiled(tiff)) {
        TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &m_tileWidth);
        TIFFGetField(tiff, TIFFTAG_TILELENGTH, &m_tileLength);
        m_tile.resize(size_t(TIFFTileSize64(tiff)));
        m_band.resize(m_rowBytes * m_tileLength);
    } else {
        m_band.resize(std::max<size_t>(size_t(TIFFScanlineSize64(tiff)), m_rowBytes));
    }
}

const uint8_t* TiffStoredRows::row(uint32_t y)
{
    // A tile length of 0 marks a strip picture.
    if (m_tileLength == 0)
        return TIFFReadScanline(m_tiff, m_band.data(), y, 0) < 0 ? nullptr : m_band.data();
    // For example, a tile length of 256 and y of 300 give top 256 and row 44 of the band. The band
    // is read again only when top changes.
    const uint32_t top = y - y % m_tileLength;
    if (!m_bandRead || top != m_bandTop) {
        if (!readTileRow(top))
            return nullptr;
        m_bandTop = top;
        m_bandRead = true;
    }
    return m_band.data() + size_t(y - top) * m_rowBytes;
}

bool TiffStoredRows::readTileRow(uint32_t top)
{
    // A tile width of 0 would never advance left.
    if (m_tileWidth == 0)
        return false;
    const size_t tileRowBytes = size_t(m_tileWidth) * m_pixelBytes;
    if (m_tile.size() < tileRowBytes * m_tileLength)
        return false;
    for (uint32_t left = 0; left < uint32_t(m_width); left += m_tileWidth) {
        if (TIFFReadTile(m_tiff, m_tile.data(), left, top, 0, 0) < 0)
            return false;
        // The rightmost tile is cut to the picture: a width of 1000 with 256-wide tiles copies 232
        // pixels from the tile at 768.
        const size_t bytes = size_t(std::min(m_tileWidth, uint32_t(m_width) - left)) * m_pixelBytes;
        for (uint32_t r = 0; r < m_tileLength; ++r)
            std::copy_n(m_tile.data() + r * tileRowBytes, bytes,
                        m_band.data() + r * m_rowBytes + size_t(left) * m_pixelBytes);
    }
    return true;
}
