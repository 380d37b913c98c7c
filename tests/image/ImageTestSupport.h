// Shared helpers of the 3D image tests: bitmaps whose pixels tell frames, rows and columns
// apart, pixel read-back, and a test image that opens the protected package calls.
#pragma once

#include "support/FolderSnapshot.h"
#include "support/BitmapPixels.h"
#include "support/FrameEditTestSupport.h"
#include "support/TempFolder.h"

#include "image/AVXImage.h"

#include "host/model/ABitmap.h"
#include "host/model/ATransparentBitmap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

namespace imagetest {

namespace fs = std::filesystem;

using editest::patternByte;

// A 24-bit bitmap of width x height that follows the pattern of frame.
template <class Bitmap = ABitmap>
Bitmap* makeBitmap(int width, int height, int frame)
{
    auto* bitmap = new Bitmap();
    editest::paintPattern(*bitmap, width, height, frame, 72);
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

// Makes a 3D image of count pattern frames and saves its package as vxv.
inline std::unique_ptr<TestImage> savedImage(const std::string& vxv, int count, int width = 24,
                                             int height = 45)
{
    auto image = std::make_unique<TestImage>();
    AObList bitmaps = patternBitmaps(count, width, height);
    EXPECT_EQ(image->create(bitmaps, nullptr), 1);
    EXPECT_EQ(image->saveAs(AFilePath(vxv), nullptr), 1);
    return image;
}

// The package at path loaded into a new image.
inline std::unique_ptr<TestImage> loaded(const std::string& path)
{
    auto image = std::make_unique<TestImage>();
    EXPECT_EQ(image->load(AFilePath(path), nullptr, 0, 100), 1) << path;
    return image;
}

using editest::framePixels;

inline void deleteAll(AObList& list)
{
    while (ARoot* entry = list.RemoveTail())
        delete entry;
}

}  // namespace imagetest
