/*
 * Feeds a host raster to the rendering library a row at a time: each pixel becomes three colour
 * bytes, with a grey byte repeated across all three, or a two-byte level.
 */
#include "tools/ABitmapRows.h"

#include "pxrl/HTOBitmap.h"

#include <algorithm>
#include <cstring>

int ABitmapRows::width() const
{
    return m_pixels.width();
}

int ABitmapRows::height() const
{
    return m_pixels.height();
}

gxv::Status ABitmapRows::read(int y, uint8_t* out)
{
    const uint8_t* row = m_pixels.row(y);
    const int bpp = m_pixels.bytesPerPixel();
    const int width = m_pixels.width();
    for (int x = 0; x < width; ++x, row += bpp) {
        if (m_kind == Kind::Levels) {
            // Two bytes a pixel are levels already, in the machine's order.
            const uint16_t level = uint16_t(greyOf(row, bpp) * 257);
            std::memcpy(out + x * 2, bpp == 2 ? row : reinterpret_cast<const uint8_t*>(&level), 2);
            continue;
        }
        out[x * 3] = row[0];
        out[x * 3 + 1] = bpp >= 3 ? row[1] : row[0];
        out[x * 3 + 2] = bpp >= 3 ? row[2] : row[0];
    }
    return {};
}

int ABitmapRows::colouredPixel(const uint8_t* row, int width, int bpp)
{
    // A raster of fewer than three bytes a pixel returns -1 at once, since it holds no colour.
    for (int x = 0; bpp >= 3 && x < width; ++x, row += bpp) {
        const auto [low, high] = std::minmax({row[0], row[1], row[2]});
        if (high - low > kGreySpread)
            return x;
    }
    return -1;
}
