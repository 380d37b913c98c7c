// Resizing and colour-mode conversion of host bitmaps: the right pixel size at the same printed
// size, real resampling, masks resized with their bitmaps, progress and cancel, exact
// conversions, and a message only for a real failure.
#include "raster/ChangeColorMode.h"
#include "raster/ResizeBitmap.h"

#include "host/ABitmap.h"
#include "host/AObList.h"
#include "host/AProgressReporter.h"
#include "host/ARecordingProgress.h"
#include "host/ATransparentBitmap.h"

#include "mfc/AfxMessageLog.h"

#include "pxrl/HTOBitmap.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

std::unique_ptr<ABitmap> solid(int width, int height, double dpi, uint8_t r, uint8_t g, uint8_t b)
{
    auto bitmap = std::make_unique<ABitmap>();
    EXPECT_TRUE(bitmap->createBitmap(width, height, dpi, dpi, 24, 1, 4, 0, nullptr));
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 3);
    for (size_t i = 0; i < pixels.size(); i += 3) {
        pixels[i] = r;
        pixels[i + 1] = g;
        pixels[i + 2] = b;
    }
    bitmap->writeData(ARect(0, 0, width, height), pixels.data(), -1);
    return bitmap;
}

std::vector<uint8_t> pixelsOf(const ABitmap& bitmap)
{
    std::vector<uint8_t> pixels(size_t(bitmap.getWidth()) * size_t(bitmap.getHeight()) *
                                size_t(bitmap.getBitsPerPixel() / 8));
    bitmap.readData(ARect(0, 0, bitmap.getWidth(), bitmap.getHeight()), pixels.data());
    return pixels;
}

class RasterServices : public ::testing::Test {
protected:
    void SetUp() override { AfxMessageLog::instance().clear(); }
    void TearDown() override { AfxMessageLog::instance().clear(); }
};

}  // namespace

TEST_F(RasterServices, ResizeKeepsThePrintedSize)
{
    auto bitmap = solid(400, 300, 100.0, 10, 200, 30);
    ASSERT_EQ(resizeBitmap(bitmap.get(), 200, 150, 1), 1);
    EXPECT_EQ(bitmap->getWidth(), 200);
    EXPECT_EQ(bitmap->getHeight(), 150);
    EXPECT_DOUBLE_EQ(bitmap->getXDPI(), 50.0);
    EXPECT_DOUBLE_EQ(bitmap->getYDPI(), 50.0);
    EXPECT_DOUBLE_EQ(bitmap->getLocalBox().right, 4.0);
    // A real filter keeps a flat colour flat.
    const std::vector<uint8_t> pixels = pixelsOf(*bitmap);
    for (size_t i = 0; i < pixels.size(); i += 3)
        ASSERT_TRUE(pixels[i] == 10 && pixels[i + 1] == 200 && pixels[i + 2] == 30) << i;
    // The resize is an undoable result on top of the original raster.
    EXPECT_EQ(bitmap->getResultCount(), 1);
}

TEST_F(RasterServices, ResizeAveragesWhenReducing)
{
    // Alternate black and white columns reduced by half: a filter gives grey, not a column.
    auto bitmap = std::make_unique<ABitmap>();
    ASSERT_TRUE(bitmap->createBitmap(64, 8, 72, 72, 24, 1, 4, 0, nullptr));
    std::vector<uint8_t> pixels(64 * 8 * 3);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 64; ++x)
            for (int c = 0; c < 3; ++c)
                pixels[(size_t(y) * 64 + x) * 3 + c] = (x % 2) ? 255 : 0;
    bitmap->writeData(ARect(0, 0, 64, 8), pixels.data(), -1);
    ASSERT_EQ(resizeBitmap(bitmap.get(), 32, 4, 1), 1);
    const std::vector<uint8_t> out = pixelsOf(*bitmap);
    EXPECT_NEAR(out[(2 * 32 + 10) * 3], 128, 20);
}

TEST_F(RasterServices, ResizeTouchesOnlyWhatDiffers)
{
    auto same = solid(40, 30, 72, 1, 2, 3);
    EXPECT_EQ(resizeBitmap(same.get(), 40, 30, 0), 1);
    EXPECT_EQ(same->getResultCount(), 0);
    EXPECT_DOUBLE_EQ(same->getXDPI(), 72.0);

    // A transparent bitmap whose mask alone is of another size: only the mask changes.
    ATransparentBitmap transparent;
    ASSERT_TRUE(transparent.createBitmap(40, 30, 72, 72, 24, 1, 4, 0, nullptr));
    auto* mask = new ABitmap();
    ASSERT_TRUE(mask->createBitmap(80, 60, 144, 144, 8, 1, 1, 0, nullptr));
    transparent.setMaskBitmap(mask);
    EXPECT_EQ(resizeBitmap(&transparent, 40, 30, 1), 1);
    EXPECT_EQ(transparent.getResultCount(), 0);
    EXPECT_EQ(mask->getWidth(), 40);
    EXPECT_EQ(mask->getHeight(), 30);
    EXPECT_DOUBLE_EQ(mask->getXDPI(), 72.0);
    EXPECT_EQ(mask->getFinalHTOBmp()->type(), BI_MASK);
}

TEST_F(RasterServices, ResizeRefusesWhatItCannotDo)
{
    ABitmap empty;
    EXPECT_EQ(resizeBitmap(&empty, 10, 10, 1), 0);
    auto bitmap = solid(20, 20, 72, 0, 0, 0);
    EXPECT_EQ(resizeBitmap(bitmap.get(), 0, 10, 1), 0);
    bitmap->setObjectFlags(kObjLocked, 1);
    EXPECT_EQ(resizeBitmap(bitmap.get(), 10, 10, 1), 0);
    EXPECT_EQ(bitmap->getWidth(), 20);
    EXPECT_EQ(resizeBitmap(nullptr, 10, 10, 1), 0);

    // An unknown method is a real failure, and the user is told once.
    bitmap->setObjectFlags(kObjLocked, 0);
    EXPECT_EQ(resizeBitmap(bitmap.get(), 10, 10, 99), 0);
    EXPECT_EQ(bitmap->getWidth(), 20);
    EXPECT_EQ(AfxMessageLog::instance().size(), 1u);
}

TEST_F(RasterServices, ResizeListReportsEachBitmapAndStopsOnCancel)
{
    ARecordingProgress sink;
    AScopedProgressSink scope(&sink);
    std::vector<std::unique_ptr<ABitmap>> owned;
    AObList list;
    for (int i = 0; i < 3; ++i) {
        owned.push_back(solid(30, 20, 72, 9, 9, 9));
        list.AddTail(owned.back().get());
    }
    ASSERT_EQ(resizeBitmaps(list, 15, 10, 1), 1);
    const std::vector<int> seen = sink.percentages();
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(std::vector<int>(seen.end() - 3, seen.end()), (std::vector<int>{33, 66, 100}));
    EXPECT_EQ(sink.begins().front(), "Resizing:");
    for (const auto& bitmap : owned)
        EXPECT_EQ(bitmap->getWidth(), 15);

    // A cancel after the first bitmap leaves the others as they were.
    sink.clear();
    sink.cancelAtCheck(1);
    EXPECT_EQ(resizeBitmaps(list, 6, 4, 1), 0);
    EXPECT_EQ(owned[0]->getWidth(), 6);
    EXPECT_EQ(owned[1]->getWidth(), 15);
    EXPECT_EQ(owned[2]->getWidth(), 15);
    EXPECT_EQ(AfxMessageLog::instance().size(), 0u);
}

TEST_F(RasterServices, ColourModeShowsProgressOnlyForLargeRasters)
{
    ARecordingProgress sink;
    AScopedProgressSink scope(&sink);
    auto small = solid(64, 64, 72, 1, 1, 1);
    ASSERT_EQ(changeColorMode(small.get(), BI_GREY, 8), 1);
    EXPECT_TRUE(sink.begins().empty());

    // About 31 MiB of colour pixels.
    ABitmap large;
    ASSERT_TRUE(large.createBitmap(4096, 2646, 72, 72, 24, 1, 4, 0, nullptr));
    ASSERT_GT(large.getFinalHTOBmp()->getBmpSpace(), kColorModeProgressThreshold);
    ASSERT_EQ(changeColorMode(&large, BI_GREY, 8), 1);
    EXPECT_EQ(sink.begins().size(), 1u);

    // Cancelled: the bitmap keeps its raster, and nothing is said.
    ABitmap again;
    ASSERT_TRUE(again.createBitmap(4096, 2646, 72, 72, 24, 1, 4, 0, nullptr));
    HTOBitmap* before = again.getFinalHTOBmp();
    sink.cancelAtCheck(1);
    EXPECT_EQ(changeColorMode(&again, BI_GREY, 8), 0);
    EXPECT_EQ(again.getFinalHTOBmp(), before);
    EXPECT_EQ(again.getBitsPerPixel(), 24);
    EXPECT_EQ(AfxMessageLog::instance().size(), 0u);
}

TEST_F(RasterServices, FailedConversionIsShownAndChangesNothing)
{
    auto bitmap = solid(8, 8, 72, 5, 6, 7);
    const std::vector<uint8_t> before = pixelsOf(*bitmap);
    EXPECT_EQ(changeColorMode(bitmap.get(), BI_NONE, 0), 0);
    EXPECT_EQ(pixelsOf(*bitmap), before);
    ASSERT_EQ(AfxMessageLog::instance().size(), 1u);
    EXPECT_FALSE(AfxMessageLog::instance().texts().front().empty());

    ABitmap empty;
    EXPECT_EQ(changeColorMode(&empty, BI_COLOR, 24), 0);
}
