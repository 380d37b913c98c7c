#include "serve/PreviewImage.h"

#include "pxrl/HTOBitmap.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// An RGB picture being made for the page.
struct Rgb {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
    uint8_t* at(int x, int y) { return &pixels[(size_t(y) * size_t(width) + size_t(x)) * 3]; }
};

std::string encode(const Rgb& picture)
{
    std::string png;
    auto append = [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), size_t(size));
    };
    if (!stbi_write_png_to_func(append, &png, picture.width, picture.height, 3, picture.pixels.data(),
                                picture.width * 3))
        png.clear();
    return png;
}

// Grey, RGB and RGBA pixels as RGB; false for layouts a preview does not show.
bool toRgb(const uint8_t* source, int bytesPerPixel, uint8_t* rgb)
{
    if (bytesPerPixel == 1) {
        rgb[0] = rgb[1] = rgb[2] = source[0];
        return true;
    }
    if (bytesPerPixel < 3)
        return false;
    std::copy(source, source + 3, rgb);
    return true;
}

} // namespace

namespace PreviewImage {

std::string framePng(const HTOBitmap& raster, int maxSide)
{
    const int longest = std::max(raster.width(), raster.height());
    if (longest <= 0 || raster.bytesPerPixel() == 2 || raster.bytesPerPixel() > 4)
        return {};
    const double scale = maxSide > 0 && longest > maxSide ? double(maxSide) / longest : 1.0;
    Rgb picture;
    picture.width = std::max(1, int(raster.width() * scale));
    picture.height = std::max(1, int(raster.height() * scale));
    picture.pixels.resize(size_t(picture.width) * size_t(picture.height) * 3);
    const int bpp = raster.bytesPerPixel();
    for (int y = 0; y < picture.height; ++y) {
        const uint8_t* row = raster.row(std::min(raster.height() - 1, int(y / scale)));
        for (int x = 0; x < picture.width; ++x)
            toRgb(row + size_t(std::min(raster.width() - 1, int(x / scale))) * size_t(bpp), bpp, picture.at(x, y));
    }
    return encode(picture);
}

std::string lensPng(const PrintRows& print, const LensSheet& sheet, double angle, int maxSide,
                    const std::function<bool()>& stop, std::string& error)
{
    const double pitch = sheet.lpi > 0 ? sheet.dpi / sheet.lpi : 0;
    if (print.width <= 0 || print.height <= 0 || !print.read || pitch < 1) {
        error = "the interlaced print has no lens pitch or pixels a preview can read";
        return {};
    }
    const auto width = uint32_t(print.width), height = uint32_t(print.height);
    // Across the lenses: one sample a lens; along them: the same spacing, so the card keeps
    // its shape. A print with more lenses than the preview has pixels skips whole lenses.
    const uint32_t across = sheet.horizontal ? height : width;
    const uint32_t along = sheet.horizontal ? width : height;
    const int lenses = int(across / pitch);
    const double largest = std::max(double(lenses), along / pitch);
    const int step = std::max(1, int(std::ceil(largest / std::max(1, maxSide))));
    // The eye looks at one place under each lens; a lens is not perfectly sharp, so it sees a
    // band of about an eighth of the strip around it, and neighbouring views bleed in.
    const double at = std::clamp((angle + 1) / 2, 0.0, 1.0) * (pitch - 1);
    const int band = std::max(1, int(pitch / 8));
    Rgb picture;
    const int lensCount = std::max(1, lenses / step);
    const int alongCount = std::max(1, int(along / (pitch * step)));
    picture.width = sheet.horizontal ? alongCount : lensCount;
    picture.height = sheet.horizontal ? lensCount : alongCount;
    picture.pixels.assign(size_t(picture.width) * size_t(picture.height) * 3, 0);

    std::vector<uint8_t> row(size_t(width) * 3);
    std::vector<uint32_t> sums(size_t(picture.width) * size_t(picture.height) * 3, 0);
    std::vector<uint32_t> counts(size_t(picture.width) * size_t(picture.height), 0);
    auto add = [&](int x, int y, uint32_t sourceX) {
        if (x >= picture.width || y >= picture.height || sourceX >= width)
            return;
        const size_t cell = size_t(y) * size_t(picture.width) + size_t(x);
        for (int c = 0; c < 3; ++c)
            sums[cell * 3 + size_t(c)] += row[size_t(sourceX) * 3 + size_t(c)];
        ++counts[cell];
    };
    const double spacing = pitch * step; // print pixels between two samples of the preview
    for (uint32_t y = 0; y < height; ++y) {
        const int lens = int(y / pitch);
        const double inLens = y - lens * pitch;
        const bool wanted = sheet.horizontal
                                ? lens % step == 0 && int(inLens) >= int(at) && int(inLens) < int(at) + band
                                : std::fmod(double(y), spacing) < 1.0;
        // Only the rows sampled are made: that is what keeps a large print's preview cheap.
        if (!wanted)
            continue;
        if (stop && stop()) {
            error = "the preview was stopped";
            return {};
        }
        if (!print.read(int(y), row.data())) {
            error = "the interlaced print cannot be read";
            return {};
        }
        const int outY = sheet.horizontal ? lens / step : int(y / spacing);
        for (int o = 0; o < picture.width; ++o) {
            if (sheet.horizontal) {
                add(o, outY, uint32_t(o * spacing));
                continue;
            }
            for (int b = 0; b < band; ++b)
                add(o, outY, uint32_t(o * spacing + at + b));
        }
    }
    for (size_t cell = 0; cell < counts.size(); ++cell)
        for (int c = 0; c < 3; ++c)
            picture.pixels[cell * 3 + size_t(c)] =
                counts[cell] ? uint8_t(sums[cell * 3 + size_t(c)] / counts[cell]) : 0;
    return encode(picture);
}

} // namespace PreviewImage
