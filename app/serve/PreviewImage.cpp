/*
 * Makes PNG bytes in memory with stb_image_write. framePng scales a raster by nearest pixel into a
 * packed RGB buffer before encoding, and lensPng encodes what vx_doz::lookThroughLenses returns.
 * All paths end in rgbPng, where empty output means the encoding failed.
 */
#include "serve/PreviewImage.h"

#include "pxrl/HTOBitmap.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The page wants pictures fast more than small: a page picture is made after every change.
// Set once, before any thread encodes.
[[maybe_unused]] const bool kFastPng = (stbi_write_png_compression_level = 1, true);

// An RGB picture being made for the page.
struct Rgb {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
    // The offset is computed in size_t so that large pictures do not overflow int; each pixel
    // takes 3 bytes.
    uint8_t* at(int x, int y) { return &pixels[(size_t(y) * size_t(width) + size_t(x)) * 3]; }
};

std::string encode(const Rgb& picture)
{
    return PreviewImage::rgbPng(picture.width, picture.height, picture.pixels.data());
}

// Grey, RGB and RGBA pixels as RGB; false for layouts a preview does not show.
bool toRgb(const uint8_t* source, int bytesPerPixel, uint8_t* rgb)
{
    // One byte is grey copied to all three channels; two bytes are refused; three or four bytes
    // keep the first three, dropping the fourth.
    if (bytesPerPixel == 1) {
        rgb[0] = rgb[1] = rgb[2] = source[0];
        return true;
    }
    if (bytesPerPixel < 3)
        return false;
    std::copy(source, source + 3, rgb);
    return true;
}

}  // namespace

namespace PreviewImage {

std::string rgbPng(int width, int height, const uint8_t* rgb)
{
    std::string png;
    // stb calls this with successive chunks, which are appended to the string passed as context.
    auto append = [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), size_t(size));
    };
    // Rows are tightly packed at width*3 bytes; on failure any partial output is cleared.
    if (!stbi_write_png_to_func(append, &png, width, height, 3, rgb, width * 3))
        png.clear();
    return png;
}

std::string framePng(const HTOBitmap& raster, int maxSide)
{
    const int longest = std::max(raster.width(), raster.height());
    // Refuses exactly the layouts toRgb cannot convert, so toRgb's result need not be checked in
    // the loop below.
    if (longest <= 0 || raster.bytesPerPixel() == 2 || raster.bytesPerPixel() > 4)
        return {};
    // The picture is never enlarged: 2000x1000 at maxSide 500 gives scale 0.25 and a 500x250
    // result, while maxSide 0 or a raster already small keeps scale 1.
    const double scale = maxSide > 0 && longest > maxSide ? double(maxSide) / longest : 1.0;
    Rgb picture;
    // At least one pixel each way: 4000x3 at maxSide 400 gives a height of int(0.3) = 0, which
    // becomes 1.
    picture.width = std::max(1, int(raster.width() * scale));
    picture.height = std::max(1, int(raster.height() * scale));
    picture.pixels.resize(size_t(picture.width) * size_t(picture.height) * 3);
    const int bpp = raster.bytesPerPixel();
    for (int y = 0; y < picture.height; ++y) {
        // Output row y samples source row int(y / scale), clamped so rounding cannot step past the
        // last row.
        const uint8_t* row = raster.row(std::min(raster.height() - 1, int(y / scale)));
        for (int x = 0; x < picture.width; ++x)
            toRgb(row + size_t(std::min(raster.width() - 1, int(x / scale))) * size_t(bpp), bpp,
                  picture.at(x, y));
    }
    return encode(picture);
}

gxv::Expected<std::string> lensPng(const PrintRows& print, const LensSheet& sheet, double angle, int maxSide,
                                   const std::function<bool()>& stop)
{
    const gxv::Expected<vx_doz::LensPicture> picture =
        vx_doz::lookThroughLenses(print, sheet, angle, maxSide, stop);
    if (!picture)
        return picture.status();
    return rgbPng(picture->width, picture->height, picture->rgb.data());
}

}  // namespace PreviewImage
