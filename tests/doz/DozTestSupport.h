// Shared fixtures of the vx_doz tests: a private temporary folder per test and packages
// filled with pixels that tell every view, row and column apart.
#pragma once

#include "support/TempFolder.h"
#include "support/TiffFile.h"

#include "doz/ViewsPackage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace doztest {

namespace fs = std::filesystem;
using ::readTiff;
using ::TempFolder;
using ::TiffFile;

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

// The largest difference between two samples of a and b; 256 when their sizes differ.
inline int worstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    int worst = a.size() == b.size() ? 0 : 256;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        worst = std::max(worst, std::abs(int(a[i]) - int(b[i])));
    return worst;
}

}  // namespace doztest
