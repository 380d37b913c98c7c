// AOffscreenDevice: a drawing surface in memory, 24 bits (R, G, B) or 32 bits (R, G, B, A) a
// pixel. Callers put pixels in with writeBits, let objects draw, and take the result out with
// readBits, which is how rasters are drawn into tile by tile.
#pragma once

#include "host/model/ADevice.h"

#include <cstdint>
#include <vector>

class AOffscreenDevice : public ADevice {
public:
    // A white surface of rect's size (rounded to whole pixels, at least 1 x 1, at most 16384 on
    // a side). parent is the device it is compatible with (may be null); mode is the host's
    // and not used; bitsPerPixel is 24 or 32 (anything else is taken as 24).
    AOffscreenDevice(ADevice* parent, const AFRect& rect, int mode, int bitsPerPixel);

    int getWidth() const override { return m_width; }
    int getHeight() const override { return m_height; }
    int getBitsPerPixel() const { return m_bytesPerPixel * 8; }

    // Copies buffer (rows packed tightly, the device's pixel layout) into rect, or rect into
    // buffer. 0 when rect is empty or leaves the surface.
    int writeBits(const ARect& rect, const void* buffer);
    int readBits(const ARect& rect, void* buffer) const;
    const uint8_t* pixel(int x, int y) const;

    int drawRaster(const HTOBitmap& raster, const HTOBitmap* mask,
                   const AQuickMatrix& pixelToDevice) override;
    void Fill(unsigned char red, unsigned char green, unsigned char blue) override;

private:
    bool isInside(const ARect& rect) const;

    int m_width;
    int m_height;
    int m_bytesPerPixel;
    std::vector<uint8_t> m_pixels;
};
