// Shared fixtures of the vx_doz tests: a private temporary folder per test and packages
// filled with pixels that tell every view, row and column apart.
#pragma once

#include "support/TempFolder.h"

#include "doz/ViewsPackage.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <algorithm>
#include <cmath>

namespace doztest {

namespace fs = std::filesystem;
using ::TempFolder;

// The byte at (view, row, column, channel) of the test pattern: distinct for neighbours.
inline uint8_t patternByte(int view, int y, int x, int c)
{
    return uint8_t(view * 53 + y * 7 + x * 13 + c * 101);
}

inline std::vector<uint8_t> patternRow(const vx_doz::VxImage& image, int view, int y)
{
    int bpp = vx_doz::bytesPerPixel(image.GetImageFormat());
    std::vector<uint8_t> row(size_t(image.GetScanlineSize()));
    for (int x = 0; x < image.GetImageWidth(); ++x)
        for (int c = 0; c < bpp; ++c)
            row[size_t(x * bpp + c)] = patternByte(view, y, x, c);
    return row;
}

// Writes the pattern of `view` into every row of the image and closes it.
inline void writePattern(vx_doz::VxImage& image, int view)
{
    for (int y = 0; y < image.GetImageHeight(); ++y)
        ASSERT_EQ(image.WriteScanline(patternRow(image, view, y).data(), y), 0) << image.GetLastErrorText();
    ASSERT_EQ(image.Close(), 0) << image.GetLastErrorText();
}

// Whether every row of the image holds the pattern of `view`.
inline void expectPattern(vx_doz::VxImage& image, int view)
{
    std::vector<uint8_t> row(size_t(image.GetScanlineSize()));
    // Bottom to top: rows may be read in any order.
    for (int y = image.GetImageHeight() - 1; y >= 0; --y) {
        ASSERT_EQ(image.ReadScanline(row.data(), y), 0) << image.GetLastErrorText();
        ASSERT_EQ(row, patternRow(image, view, y)) << "view " << view << " row " << y;
    }
    image.Close();
}

// Creates folder/name with `views` views of the given size, each holding its pattern.
inline void makePackage(vx_doz::ViewsPackage& package, const std::string& folder, const std::string& name,
                        vx_doz::ImageFormat format, int width, int height, int views)
{
    ASSERT_EQ(package.Create(folder, name, format), 0) << package.GetLastErrorText();
    ASSERT_EQ(package.SetSize(width, height), 0) << package.GetLastErrorText();
    for (int v = 0; v < views; ++v) {
        int index = -1;
        vx_doz::VxImage* image = package.CreateImage(&index);
        ASSERT_NE(image, nullptr) << package.GetLastErrorText();
        ASSERT_EQ(index, v);
        writePattern(*image, v);
    }
}

// The view that print position p (across the lenses) must show, worked out from the lens
// edges k * DPI / LPI: the first view at the far edge of each lens unless flipped.
inline int expectedView(int p, double dpi, double lpi, int views, bool flip)
{
    long double pitch = (long double)dpi / lpi;
    long double centre = p + 0.5L;
    long double lensStart = std::floor(centre / pitch) * pitch;
    int band = int((centre - lensStart) / (pitch / views));
    band = std::min(band, views - 1);
    return flip ? band : views - 1 - band;
}

inline std::string readText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void writeText(const fs::path& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// A TIFF file as libtiff reads it back: size, tags and every row.
struct TiffFile {
    int width = 0, height = 0;
    uint16_t samples = 0, compression = 0, unit = 0, extraSample = 0, photometric = 0, inkSet = 0;
    float xres = 0, yres = 0;
    std::vector<uint8_t> icc;  // the embedded profile
    std::vector<std::vector<uint8_t>> rows;
};

inline TiffFile readTiff(const fs::path& path)
{
    TiffFile file;
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    if (!tif) {
        ADD_FAILURE() << "cannot open " << path;
        return file;
    }
    uint32_t w = 0, h = 0;
    uint16_t extras = 0, *extraTypes = nullptr;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
    TIFFGetField(tif, TIFFTAG_SAMPLESPERPIXEL, &file.samples);
    TIFFGetField(tif, TIFFTAG_COMPRESSION, &file.compression);
    TIFFGetField(tif, TIFFTAG_XRESOLUTION, &file.xres);
    TIFFGetField(tif, TIFFTAG_YRESOLUTION, &file.yres);
    TIFFGetField(tif, TIFFTAG_RESOLUTIONUNIT, &file.unit);
    if (TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &extras, &extraTypes) == 1 && extras > 0)
        file.extraSample = extraTypes[0];
    TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &file.photometric);
    TIFFGetField(tif, TIFFTAG_INKSET, &file.inkSet);
    uint32_t iccSize = 0;
    uint8_t* icc = nullptr;
    if (TIFFGetField(tif, TIFFTAG_ICCPROFILE, &iccSize, &icc) == 1 && icc)
        file.icc.assign(icc, icc + iccSize);
    file.width = int(w);
    file.height = int(h);
    file.rows.assign(h, std::vector<uint8_t>(size_t(TIFFScanlineSize(tif))));
    for (uint32_t y = 0; y < h; ++y)
        if (TIFFReadScanline(tif, file.rows[y].data(), y) != 1)
            ADD_FAILURE() << "cannot read row " << y << " of " << path;
    TIFFClose(tif);
    return file;
}

}  // namespace doztest
