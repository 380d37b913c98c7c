// Shared helpers of the 3D image tests: a private temporary folder per test, host bitmaps
// filled with a pattern that tells frames, rows and columns apart, pixel read-back, and a
// test image that opens the protected package calls.
#pragma once

#include "support/TempFolder.h"

#include "image/AVXImage.h"

#include "host/ABitmap.h"
#include "host/ATransparentBitmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace imagetest {

namespace fs = std::filesystem;
using ::TempFolder;


inline uint8_t patternByte(int frame, int y, int x, int c)
{
    return static_cast<uint8_t>(frame * 61 + y * 7 + x * 3 + c * 101);
}

// Gives bitmap 24-bit pixels of width x height at dpi that follow the pattern of frame.
inline void fillPattern(ABitmap* bitmap, int width, int height, int frame, double dpi = 72.0)
{
    EXPECT_TRUE(bitmap->createBitmap(width, height, dpi, dpi, 24, 1, 4, 0, nullptr));
    std::vector<uint8_t> row(size_t(width) * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                row[size_t(x) * 3 + c] = patternByte(frame, y, x, c);
        bitmap->writeData(ARect(0, y, width, y + 1), row.data(), -1);
    }
}

inline ABitmap* makeBitmap(int width, int height, int frame, double dpi = 72.0)
{
    auto* bitmap = new ABitmap();
    fillPattern(bitmap, width, height, frame, dpi);
    return bitmap;
}

// A transparent bitmap with the pattern and an 8-bit mask of maskValue everywhere.
inline ATransparentBitmap* makeTransparent(int width, int height, int frame, uint8_t maskValue)
{
    auto* bitmap = new ATransparentBitmap();
    fillPattern(bitmap, width, height, frame);
    auto* mask = new ABitmap();
    EXPECT_TRUE(mask->createBitmap(width, height, 72, 72, 8, 1, 1, 0, nullptr));
    std::vector<uint8_t> bytes(size_t(width) * size_t(height), maskValue);
    mask->writeData(ARect(0, 0, width, height), bytes.data(), -1);
    bitmap->setMaskBitmap(mask);
    return bitmap;
}

// Every pixel of a bitmap's final raster, rows packed.
inline std::vector<uint8_t> pixelsOf(const ABitmap& bitmap)
{
    const int bytes = bitmap.getBitsPerPixel() / 8;
    std::vector<uint8_t> pixels(size_t(bitmap.getWidth()) * size_t(bitmap.getHeight()) * size_t(bytes));
    if (!pixels.empty())
        bitmap.readData(ARect(0, 0, bitmap.getWidth(), bitmap.getHeight()), pixels.data());
    return pixels;
}

inline std::vector<char> fileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every file of a folder with its bytes, to show that nothing on disk changed.
inline std::vector<std::pair<std::string, std::vector<char>>> folderSnapshot(const fs::path& folder)
{
    std::vector<std::pair<std::string, std::vector<char>>> files;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.is_regular_file())
            files.emplace_back(entry.path().filename().string(), fileBytes(entry.path()));
    std::sort(files.begin(), files.end());
    return files;
}

// Opens the protected package calls to the tests.
class TestImage : public AVXImage {
public:
    using AVXImage::frames;
    using AVXImage::getWrapper;
    using AVXImage::load;
    using AVXImage::storeImages;
    using AVXImage::updateFramesMatrices;
};

// A list of new bitmaps (the caller owns them until an image takes them).
inline AObList patternBitmaps(int count, int width, int height)
{
    AObList list;
    for (int i = 0; i < count; ++i)
        list.AddTail(makeBitmap(width, height, i));
    return list;
}

inline void deleteAll(AObList& list)
{
    while (ARoot* entry = list.RemoveTail())
        delete entry;
}

}  // namespace imagetest
