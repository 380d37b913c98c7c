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

// Where the preview looks on the print: one sample a lens across the lenses (a print with
// more lenses than the preview has pixels skips whole lenses), the same spacing along them so
// the card keeps its shape, and under each lens the band the angle looks at.
struct LensSampling {
    LensSampling(uint32_t width, uint32_t height, const PreviewImage::LensSheet& sheet, double angle,
                 int maxSide)
        : horizontal(sheet.horizontal), pitch(sheet.dpi / sheet.lpi)
    {
        const uint32_t across = horizontal ? height : width;
        const uint32_t along = horizontal ? width : height;
        const int lenses = int(across / pitch);
        const double largest = std::max(double(lenses), along / pitch);
        step = std::max(1, int(std::ceil(largest / std::max(1, maxSide))));
        spacing = pitch * step;
        // The eye looks at one place under each lens; a lens is not perfectly sharp, so it
        // sees a band of about an eighth of the strip around it, and neighbouring views bleed in.
        at = std::clamp((angle + 1) / 2, 0.0, 1.0) * (pitch - 1);
        band = std::max(1, int(pitch / 8));
        const int lensCount = std::max(1, lenses / step);
        const int alongCount = std::max(1, int(along / spacing));
        previewWidth = horizontal ? alongCount : lensCount;
        previewHeight = horizontal ? lensCount : alongCount;
    }

    // The preview row print row y adds to, or -1 when the preview does not sample it.
    int previewRow(uint32_t y) const
    {
        const int lens = int(y / pitch);
        const double inLens = y - lens * pitch;
        if (horizontal)
            return lens % step == 0 && int(inLens) >= int(at) && int(inLens) < int(at) + band ? lens / step
                                                                                              : -1;
        return std::fmod(double(y), spacing) < 1.0 ? int(y / spacing) : -1;
    }

    bool horizontal;
    double pitch;
    int step = 1;
    double spacing = 0;  // print pixels between two samples of the preview
    double at = 0;
    int band = 1;
    int previewWidth = 1;
    int previewHeight = 1;
};

}  // namespace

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
            toRgb(row + size_t(std::min(raster.width() - 1, int(x / scale))) * size_t(bpp), bpp,
                  picture.at(x, y));
    }
    return encode(picture);
}

std::string lensPng(const PrintRows& print, const LensSheet& sheet, double angle, int maxSide,
                    const std::function<bool()>& stop, std::string& error)
{
    if (print.width <= 0 || print.height <= 0 || !print.read || sheet.lpi <= 0 || sheet.dpi / sheet.lpi < 1) {
        error = "the interlaced print has no lens pitch or pixels a preview can read";
        return {};
    }
    const auto width = uint32_t(print.width), height = uint32_t(print.height);
    const LensSampling sampling(width, height, sheet, angle, maxSide);
    Rgb picture;
    picture.width = sampling.previewWidth;
    picture.height = sampling.previewHeight;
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
    for (uint32_t y = 0; y < height; ++y) {
        // Only the rows sampled are made: that is what keeps a large print's preview cheap.
        const int outY = sampling.previewRow(y);
        if (outY < 0)
            continue;
        if (stop && stop()) {
            error = "the preview was stopped";
            return {};
        }
        if (!print.read(int(y), row.data())) {
            error = "the interlaced print cannot be read";
            return {};
        }
        for (int o = 0; o < picture.width; ++o) {
            const double x = o * sampling.spacing;
            if (sampling.horizontal)
                add(o, outY, uint32_t(x));
            else
                for (int b = 0; b < sampling.band; ++b)
                    add(o, outY, uint32_t(x + sampling.at + b));
        }
    }
    picture.pixels.assign(counts.size() * 3, 0);
    for (size_t cell = 0; cell < counts.size(); ++cell)
        for (int c = 0; c < 3; ++c)
            picture.pixels[cell * 3 + size_t(c)] =
                counts[cell] ? uint8_t(sums[cell * 3 + size_t(c)] / counts[cell]) : 0;
    return encode(picture);
}

}  // namespace PreviewImage
