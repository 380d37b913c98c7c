// The lens preview shows, for each viewing angle, the view that sits under that part of every
// lens of the interlaced print, whichever way the lenses run.
#include "serve/PreviewImage.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include <unistd.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Rgb = std::array<uint8_t, 3>;
const Rgb kViews[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
constexpr int kPitch = 4; // 80 dpi under 20 lpi

// A print of 10 lenses of 4 views each; the views alternate by columns, or by rows when the
// lenses run across.
std::string writePrint(bool horizontal)
{
    const std::string path = std::filesystem::temp_directory_path() / ("lens_" + std::to_string(getpid()) + ".tif");
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    const int width = 40, height = 40;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 8);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_PACKBITS);
    std::vector<uint8_t> row(width * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Rgb& view = kViews[(horizontal ? y : x) % kPitch];
            std::copy(view.begin(), view.end(), row.begin() + x * 3);
        }
        TIFFWriteScanline(tif, row.data(), uint32_t(y), 0);
    }
    TIFFClose(tif);
    return path;
}

} // namespace

TEST(LensPreview, EachAngleShowsTheViewUnderThatPartOfEveryLens)
{
    struct Case {
        bool horizontal;
        double angle;
        int view;
    };
    const Case cases[] = {{false, -1.0, 0}, {false, 0.0, 1}, {false, 1.0, 3},
                          {true, -1.0, 0},  {true, 0.0, 1},  {true, 1.0, 3}};
    for (const Case& c : cases) {
        const std::string print = writePrint(c.horizontal);
        std::string error;
        const std::string png = PreviewImage::lensPng(print, {80, 20, c.horizontal}, c.angle, 512, error);
        std::filesystem::remove(print);
        ASSERT_FALSE(png.empty()) << error;
        int width = 0, height = 0, channels = 0;
        stbi_uc* pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(png.data()), int(png.size()), &width,
                                                &height, &channels, 3);
        ASSERT_NE(pixels, nullptr);
        // One pixel a lens across the lenses, the same spacing along them.
        EXPECT_EQ(width, 10);
        EXPECT_EQ(height, 10);
        for (int i = 0; i < width * height; ++i)
            ASSERT_EQ((Rgb{pixels[i * 3], pixels[i * 3 + 1], pixels[i * 3 + 2]}), kViews[c.view])
                << "angle " << c.angle << (c.horizontal ? " across" : " down") << ", pixel " << i;
        stbi_image_free(pixels);
    }
}

TEST(LensPreview, APrintWithoutAPitchIsRefused)
{
    const std::string print = writePrint(false);
    std::string error;
    EXPECT_TRUE(PreviewImage::lensPng(print, {80, 0, false}, 0, 512, error).empty());
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(PreviewImage::lensPng(print + ".missing", {80, 20, false}, 0, 512, error).empty());
    std::filesystem::remove(print);
}
