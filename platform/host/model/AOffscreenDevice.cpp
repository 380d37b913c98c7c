/*
 * Keeps a white, tightly packed pixel buffer of 3 or 4 bytes per pixel. Rectangles of raw rows can
 * be copied in and out, rasters drawn through a matrix with an optional coverage mask, and the
 * buffer filled with one colour. Every pixel write goes through pixel, which yields null outside
 * the buffer; callers check bounds first.
 */
#include "host/model/AOffscreenDevice.h"

#include "pxrl/HTOBitmap.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr int kMaxSide = 16384;

int sideOf(double extent)
{
    // NaN or infinite extents give a one-pixel side.
    if (!std::isfinite(extent))
        return 1;
    // An extent is rounded, then clamped to 1..16384, so 0.4 gives 1 and 20000 gives 16384.
    return std::clamp(int(std::lround(extent)), 1, kMaxSide);
}

// The colour of raster pixel (x, y) as R, G, B.
void rgbAt(const HTOBitmap& raster, int x, int y, uint8_t out[3])
{
    const uint8_t* p = raster.row(y) + size_t(x) * size_t(raster.bytesPerPixel());
    if (raster.type() == BI_COLOR) {
        out[0] = p[0];
        out[1] = p[1];
        out[2] = p[2];
    } else {
        out[0] = out[1] = out[2] = p[0];
    }
}

}  // namespace

AOffscreenDevice::AOffscreenDevice(ADevice* parent, const AFRect& rect, int mode, int bitsPerPixel)
    : m_width(sideOf(rect.Width())), m_height(sideOf(rect.Height())),
      m_bytesPerPixel(bitsPerPixel == 32 ? 4 : 3),
      m_pixels(size_t(m_width) * size_t(m_height) * size_t(m_bytesPerPixel), 255)
{}

bool AOffscreenDevice::isInside(const ARect& r) const
{
    // The rectangle must be non-empty and lie wholly inside the buffer; there is no partial
    // clipping.
    return !r.IsRectEmpty() && r.left >= 0 && r.top >= 0 && r.right <= m_width && r.bottom <= m_height;
}

const uint8_t* AOffscreenDevice::pixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return nullptr;
    return m_pixels.data() + (size_t(y) * size_t(m_width) + size_t(x)) * size_t(m_bytesPerPixel);
}

int AOffscreenDevice::writeBits(const ARect& rect, const void* buffer)
{
    if (!buffer || !isInside(rect))
        return 0;
    // Rows are packed without padding. A 10-pixel-wide rectangle at 4 bytes per pixel takes 40
    // bytes a row in buffer.
    size_t span = size_t(rect.Width()) * size_t(m_bytesPerPixel);
    auto* in = static_cast<const uint8_t*>(buffer);
    for (int y = rect.top; y < rect.bottom; ++y, in += span)
        std::memcpy(const_cast<uint8_t*>(pixel(rect.left, y)), in, span);
    return 1;
}

int AOffscreenDevice::readBits(const ARect& rect, void* buffer) const
{
    if (!buffer || !isInside(rect))
        return 0;
    size_t span = size_t(rect.Width()) * size_t(m_bytesPerPixel);
    auto* out = static_cast<uint8_t*>(buffer);
    for (int y = rect.top; y < rect.bottom; ++y, out += span)
        std::memcpy(out, pixel(rect.left, y), span);
    return 1;
}

int AOffscreenDevice::drawRaster(const HTOBitmap& raster, const HTOBitmap* mask,
                                 const AQuickMatrix& pixelToDevice)
{
    if (!pixelToDevice.isInvertible())
        return 0;
    // A mask of another size is ignored, and the raster is then drawn fully opaque.
    if (mask && (mask->width() != raster.width() || mask->height() != raster.height()))
        mask = nullptr;
    // Only the device pixels under the raster's transformed outline need visiting.
    AFRect outline = pixelToDevice.transform(AFRect(0, 0, raster.width(), raster.height()));
    int x0 = std::max(0, int(std::floor(outline.left)));
    int y0 = std::max(0, int(std::floor(outline.top)));
    // The visited area is the transformed raster's bounds, clipped to the buffer.
    int x1 = std::min(m_width, int(std::ceil(outline.right)));
    int y1 = std::min(m_height, int(std::ceil(outline.bottom)));
    AQuickMatrix deviceToPixel = pixelToDevice.inverse();
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            // Each device pixel centre is mapped back into the raster and takes the nearest source
            // pixel; pixels that land outside the raster are skipped.
            AFPoint src = deviceToPixel.transform(AFPoint(x + 0.5, y + 0.5));
            int sx = int(std::floor(src.x)), sy = int(std::floor(src.y));
            if (sx < 0 || sy < 0 || sx >= raster.width() || sy >= raster.height())
                continue;
            // Coverage is the first byte of the mask pixel.
            unsigned cover = mask ? mask->row(sy)[size_t(sx) * size_t(mask->bytesPerPixel())] : 255;
            if (cover == 0)
                continue;
            uint8_t rgb[3];
            rgbAt(raster, sx, sy, rgb);
            auto* out = const_cast<uint8_t*>(pixel(x, y));
            for (int c = 0; c < 3; ++c)
                out[c] = uint8_t((rgb[c] * cover + out[c] * (255 - cover) + 127) / 255);
            if (m_bytesPerPixel == 4)
                out[3] = 255;
        }
    }
    return 1;
}

void AOffscreenDevice::Fill(unsigned char red, unsigned char green, unsigned char blue)
{
    // The step of one pixel's bytes keeps the colour channels aligned for both 3- and 4-byte
    // layouts.
    for (size_t i = 0; i < m_pixels.size(); i += size_t(m_bytesPerPixel)) {
        m_pixels[i] = red;
        m_pixels[i + 1] = green;
        m_pixels[i + 2] = blue;
        if (m_bytesPerPixel == 4)
            m_pixels[i + 3] = 255;
    }
}
