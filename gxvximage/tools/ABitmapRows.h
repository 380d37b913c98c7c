// ABitmapRows: a host bitmap's pixels as the rendering library reads them, a row at a time:
// R, G, B, or the 16-bit levels of a grey depth map (an 8-bit grey level times 257, so that
// both depths of a map give the same levels).
#pragma once

#include "doz/base/RowSource.h"

class HTOBitmap;

class ABitmapRows : public vx_doz::RowSource {
public:
    enum class Kind {
        Rgb,
        Levels
    };
    ABitmapRows(const HTOBitmap& pixels, Kind kind) : m_pixels(pixels), m_kind(kind) {}

    int width() const override;
    int height() const override;
    int bytesPerPixel() const override { return m_kind == Kind::Levels ? 2 : 3; }
    gxv::Status read(int y, uint8_t* out) override;

    // A grey written as colour (a JPEG's YCbCr, a profile converted to sRGB) may stray this far
    // between its channels and still be grey.
    static constexpr int kGreySpread = 2;
    // The first pixel of a row of width pixels of bpp bytes that is not grey; -1 when all are.
    static int colouredPixel(const uint8_t* row, int width, int bpp);
    // The grey of a pixel of bpp bytes (grey, or colour first), 0 to 255.
    static int greyOf(const uint8_t* pixel, int bpp)
    {
        return bpp >= 3 ? (pixel[0] + pixel[1] + pixel[2] + 1) / 3 : pixel[0];
    }

private:
    const HTOBitmap& m_pixels;
    Kind m_kind;
};
