// ADevice: a surface the host draws on. Objects draw through it without knowing whether it is
// a window, a printer band or an off-screen buffer.
#pragma once

#include "host/core/AGeometry.h"
#include "host/core/AQuickMatrix.h"

class HTOBitmap;

class ADevice {
public:
    virtual ~ADevice() = default;

    // Size of the surface in device pixels.
    virtual int getWidth() const = 0;
    virtual int getHeight() const = 0;

    // Paints raster onto the surface. pixelToDevice maps raster pixel coordinates (pixel x
    // covers x to x + 1) to device pixels. mask, when given, has the raster's size and holds
    // each pixel's coverage (0 leaves the surface unchanged, 255 covers it). 1 when drawn.
    virtual int drawRaster(const HTOBitmap& raster, const HTOBitmap* mask,
                           const AQuickMatrix& pixelToDevice) = 0;
    // Paints the whole surface with one colour.
    virtual void Fill(unsigned char red, unsigned char green, unsigned char blue) = 0;
};
