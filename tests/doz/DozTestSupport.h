// Shared fixtures of the vx_doz tests: a private temporary folder per test and packages
// filled with pixels that tell every view, row and column apart.
#pragma once

#include "support/TempFolder.h"
#include "support/TiffFile.h"

#include "doz/print/ProductionJob.h"
#include "doz/store/ViewsPackage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace doztest {

namespace fs = std::filesystem;

// The byte at (view, row, column, channel) of the test pattern: distinct for neighbours.
inline uint8_t patternByte(int view, int y, int x, int c)
{
    return uint8_t(view * 53 + y * 7 + x * 13 + c * 101);
}

// The sample c of view v at (x, y) in a package a test makes.
using PixelFn = std::function<uint8_t(int view, int x, int y, int c)>;

// Row y of view `view` as `pixel` gives it, the test pattern by default.
inline std::vector<uint8_t> patternRow(const vx_doz::VxImage& image, int view, int y,
                                       const PixelFn& pixel = {})
{
    int bpp = vx_doz::bytesPerPixel(image.GetImageFormat());
    std::vector<uint8_t> row(size_t(image.GetScanlineSize()));
    for (int x = 0; x < image.GetImageWidth(); ++x)
        for (int c = 0; c < bpp; ++c)
            row[size_t(x * bpp + c)] = pixel ? pixel(view, x, y, c) : patternByte(view, y, x, c);
    return row;
}

// Writes the pattern of `view` (or the samples `pixel` gives) into every row of the image and closes it.
inline void writePattern(vx_doz::VxImage& image, int view, const PixelFn& pixel = {})
{
    for (int y = 0; y < image.GetImageHeight(); ++y)
        ASSERT_EQ(image.WriteScanline(patternRow(image, view, y, pixel).data(), y), 0)
            << image.GetLastErrorText();
    ASSERT_EQ(image.Close(), 0) << image.GetLastErrorText();
}

using Rows = std::vector<std::vector<uint8_t>>;

// Every row of the image, which it then closes.
inline Rows readRows(vx_doz::VxImage& image)
{
    Rows rows(size_t(image.GetImageHeight()), std::vector<uint8_t>(size_t(image.GetScanlineSize())));
    // Bottom to top: rows may be read in any order.
    for (int y = image.GetImageHeight() - 1; y >= 0; --y)
        EXPECT_EQ(image.ReadScanline(rows[size_t(y)].data(), y), 0) << image.GetLastErrorText();
    image.Close();
    return rows;
}

// Whether every row of the image holds the pattern of `view`.
inline void expectPattern(vx_doz::VxImage& image, int view)
{
    const Rows rows = readRows(image);
    for (int y = 0; y < image.GetImageHeight(); ++y)
        ASSERT_EQ(rows[size_t(y)], patternRow(image, view, y)) << "view " << view << " row " << y;
}

// Creates folder/name with `views` views of the given size, each holding its pattern, or the
// samples `pixel` gives.
inline void makePackage(vx_doz::ViewsPackage& package, const std::string& folder, const std::string& name,
                        vx_doz::ImageFormat format, int width, int height, int views,
                        const PixelFn& pixel = {})
{
    ASSERT_EQ(package.Create(folder, name, format), 0) << package.GetLastErrorText();
    ASSERT_EQ(package.SetSize(width, height), 0) << package.GetLastErrorText();
    for (int v = 0; v < views; ++v) {
        vx_doz::VxImage* image = package.CreateImage(nullptr);
        ASSERT_NE(image, nullptr) << package.GetLastErrorText();
        writePattern(*image, v, pixel);
    }
}

// A package of views (see makePackage) in a folder of its own, and a print job on it.
struct Print {
    Print(int views, int w, int h, vx_doz::ImageFormat format, const PixelFn& pixel)
    {
        job.SetViewsPackage(&package);
        makePackage(package, folder.str(), "p", format, w, h, views, pixel);
    }
    int init(const vx_doz::ProductionParams& params)
    {
        job.SetProductionParams(params);
        return job.InitJob(false);
    }
    std::vector<uint8_t> row(int y)
    {
        std::vector<uint8_t> bytes(size_t(job.GetScanlineSize()));
        EXPECT_EQ(job.ReadScanline(y, bytes.data()), 0) << job.GetLastErrorText();
        return bytes;
    }
    // Every row of the started job.
    Rows rows()
    {
        Rows all;
        for (int y = 0; y < job.GetFinalImageHeight(); ++y)
            all.push_back(row(y));
        return all;
    }

    TempFolder folder;
    vx_doz::ViewsPackage package;
    vx_doz::ProductionJob job;
};

inline vx_doz::ProductionParams paramsOf(float widthInches, float dpi, float lpi, bool rotate = false,
                                         bool flip = false)
{
    vx_doz::ProductionParams p;
    p.SetWidthInches(widthInches);
    p.SetDpi(dpi);
    p.SetLpi(lpi);
    p.SetDoRotate(rotate);
    p.SetDoHorizontalFlip(flip);
    return p;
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

}  // namespace doztest
