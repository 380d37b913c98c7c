// Shared helpers of the 3D image tests: bitmaps whose pixels tell frames, rows and columns
// apart, pixel read-back, and a test image that opens the protected package calls.
#pragma once

#include "support/FolderSnapshot.h"
#include "support/BitmapPixels.h"
#include "support/TempFolder.h"

#include "image/AVXImage.h"

#include "host/model/ABitmap.h"
#include "host/model/ATransparentBitmap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <vector>

namespace imagetest {

namespace fs = std::filesystem;

inline uint8_t patternByte(int frame, int y, int x, int c)
{
    return static_cast<uint8_t>(frame * 61 + y * 7 + x * 3 + c * 101);
}

// A 24-bit bitmap of width x height that follows the pattern of frame.
template <class Bitmap = ABitmap>
Bitmap* makeBitmap(int width, int height, int frame)
{
    auto* bitmap = new Bitmap();
    EXPECT_TRUE(bitmap->createBitmap(width, height, 72, 72, 24, 1, 4, 0, nullptr));
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 3);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = patternByte(frame, int(i / 3 / size_t(width)), int(i / 3 % size_t(width)), int(i % 3));
    bitmap->writeData(ARect(0, 0, width, height), pixels.data(), -1);
    return bitmap;
}

// A pattern bitmap with an 8-bit mask of maskValue everywhere.
inline ATransparentBitmap* makeTransparent(int width, int height, int frame, uint8_t maskValue)
{
    auto* bitmap = makeBitmap<ATransparentBitmap>(width, height, frame);
    auto* mask = new ABitmap();
    EXPECT_TRUE(mask->createBitmap(width, height, 72, 72, 8, 1, 1, 0, nullptr));
    std::vector<uint8_t> bytes(size_t(width) * size_t(height), maskValue);
    mask->writeData(ARect(0, 0, width, height), bytes.data(), -1);
    bitmap->setMaskBitmap(mask);
    return bitmap;
}

inline std::vector<uint8_t> pixelsOf(const ABitmap& bitmap)
{
    return bitmapPixels(&bitmap);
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

// New pattern bitmaps (the caller owns them until an image takes them).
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
