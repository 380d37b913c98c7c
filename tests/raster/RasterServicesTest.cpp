// Resizing and colour-mode conversion of host bitmaps: the same printed size, real resampling,
// masks resized with their bitmaps, progress and cancel, and a message only for a real failure.
#include "raster/ChangeColorMode.h"
#include "raster/ResizeBitmap.h"

#include "host/core/AObList.h"
#include "host/progress/AProgressReporter.h"
#include "support/BitmapPixels.h"
#include "support/RecordingProgress.h"
#include "host/model/ATransparentBitmap.h"

#include "mfc/AfxMessageLog.h"

#include "pxrl/HTOBitmap.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A 24-bit bitmap whose pixel x is colour (x odd ? odd : even).
std::unique_ptr<ABitmap> columns(int width, int height, double dpi, uint8_t even, uint8_t odd)
{
    // A failed createBitmap only records a non-fatal failure, so the helper still returns the
    // bitmap.
    auto bitmap = std::make_unique<ABitmap>();
    EXPECT_TRUE(bitmap->createBitmap(width, height, dpi, dpi, 24, 1, 4, 0, nullptr));
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 3);
    // Byte i belongs to column (i / 3) mod width, and odd columns take the odd value.
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = (i / 3 % size_t(width)) % 2 ? odd : even;
    bitmap->writeData(ARect(0, 0, width, height), pixels.data(), -1);
    return bitmap;
}

std::unique_ptr<ABitmap> solid(int width, int height, uint8_t value, double dpi = 72.0)
{
    // A solid bitmap is a column bitmap whose two values are the same.
    return columns(width, height, dpi, value, value);
}

class RasterServices : public ::testing::Test {
protected:
    // The message log is cleared before each test, so its counts refer to that test alone.
    void SetUp() override { AfxMessageLog::instance().clear(); }
};

}  // namespace

TEST_F(RasterServices, ResizeKeepsThePrintedSizeAndFiltersThePixels)
{
    // 400 pixels at 100 dpi is 4 units wide. Halving to 200 pixels must halve the resolution to
    // 50, so the local box still ends at 4.0.
    auto flat = solid(400, 300, 90, 100.0);
    ASSERT_EQ(resizeBitmap(flat.get(), 200, 150, 1), 1);
    EXPECT_EQ(std::tuple(flat->getHeight(), flat->getXDPI(), flat->getLocalBox().right),
              std::tuple(150, 50.0, 4.0));
    // A flat 90 must stay 90 in every byte, so the filter adds no edge or rounding drift.
    EXPECT_EQ(bitmapPixels(flat.get()), std::vector<uint8_t>(200 * 150 * 3, 90));
    EXPECT_EQ(flat->getResultCount(), 1) << "the resize is an undoable result";

    // Black and white columns halved: a filter gives grey, not a column.
    auto striped = columns(64, 8, 72, 0, 255);
    ASSERT_EQ(resizeBitmap(striped.get(), 32, 4, 1), 1);
    // The index (2 * 32 + 10) * 3 is the first byte of row 2, column 10. A filter mixing 0 and 255
    // gives about 128, and the check allows 20 either way.
    EXPECT_NEAR(bitmapPixels(striped.get())[(2 * 32 + 10) * 3], 128, 20);
}

TEST_F(RasterServices, ResizeTouchesOnlyWhatDiffers)
{
    auto same = solid(40, 30, 1);
    // At the same size the call still succeeds, but nothing changes and no result is recorded.
    EXPECT_EQ(resizeBitmap(same.get(), 40, 30, 0), 1);
    EXPECT_EQ(same->getResultCount(), 0);

    // A transparent bitmap whose mask alone is of another size: only the mask changes.
    ATransparentBitmap transparent;
    ASSERT_TRUE(transparent.createBitmap(40, 30, 72, 72, 24, 1, 4, 0, nullptr));
    auto* mask = new ABitmap();
    // 80 x 60 at 144 dpi covers the same area as 40 x 30 at 72 dpi. Resizing to 40 x 30 must bring
    // the mask to 72 dpi and keep it of mask type.
    ASSERT_TRUE(mask->createBitmap(80, 60, 144, 144, 8, 1, 1, 0, nullptr));
    transparent.setMaskBitmap(mask);
    EXPECT_EQ(resizeBitmap(&transparent, 40, 30, 1), 1);
    EXPECT_EQ(std::tuple(transparent.getResultCount(), mask->getWidth(), mask->getXDPI(),
                         mask->getFinalHTOBmp()->type()),
              std::tuple(0, 40, 72.0, BI_MASK));
}

TEST_F(RasterServices, ResizeRefusesWhatItCannotDoAndTellsOnlyOfRealFailures)
{
    ABitmap empty;
    // An empty bitmap, a null pointer, a zero width and a locked bitmap are all refused with 0 and
    // no message, as the empty log below shows.
    EXPECT_EQ(resizeBitmap(&empty, 10, 10, 1), 0);
    EXPECT_EQ(resizeBitmap(nullptr, 10, 10, 1), 0);
    auto bitmap = solid(20, 20, 0);
    EXPECT_EQ(resizeBitmap(bitmap.get(), 0, 10, 1), 0);
    bitmap->setObjectFlags(kObjLocked, 1);
    EXPECT_EQ(resizeBitmap(bitmap.get(), 10, 10, 1), 0);
    EXPECT_TRUE(AfxMessageLog::instance().texts().empty());

    bitmap->setObjectFlags(kObjLocked, 0);
    // Method 99 fails during the work itself. The width stays 20 and exactly one message is
    // logged.
    EXPECT_EQ(resizeBitmap(bitmap.get(), 10, 10, 99), 0) << "no such method";
    EXPECT_EQ(bitmap->getWidth(), 20);
    EXPECT_EQ(AfxMessageLog::instance().size(), 1u);
}

TEST_F(RasterServices, ResizeListReportsEachBitmapAndStopsOnCancel)
{
    ARecordingProgress sink;
    // The recording sink is given to the scope object for the whole test, and begins() then shows
    // the title used for the list.
    AScopedProgressSink scope(&sink);
    // owned keeps the bitmaps alive; the list holds only raw pointers to them.
    std::vector<std::unique_ptr<ABitmap>> owned;
    AObList list;
    for (int i = 0; i < 3; ++i) {
        owned.push_back(solid(30, 20, 9));
        list.AddTail(owned.back().get());
    }
    ASSERT_EQ(resizeBitmaps(list, 15, 10, 1), 1);
    EXPECT_EQ(sink.begins().front(), "Resizing:");

    // A cancel after the first bitmap leaves the others as they were, silently.
    sink.clear();
    // Cancelling at the first check leaves the first bitmap at 6 and the other two at 15. The call
    // returns 0 and logs no message.
    sink.cancelAtCheck(1);
    EXPECT_EQ(resizeBitmaps(list, 6, 4, 1), 0);
    EXPECT_EQ(std::tuple(owned[0]->getWidth(), owned[1]->getWidth(), owned[2]->getWidth()),
              std::tuple(6, 15, 15));
    EXPECT_EQ(AfxMessageLog::instance().size(), 0u);
}

TEST_F(RasterServices, ColourModeShowsProgressOnlyForLargeRastersAndCancelKeepsTheRaster)
{
    ARecordingProgress sink;
    AScopedProgressSink scope(&sink);
    auto small = solid(64, 64, 1);
    // A small 64 x 64 colour raster is converted without any progress begin.
    ASSERT_EQ(changeColorMode(small.get(), BI_GREY, 8), 1);
    EXPECT_TRUE(sink.begins().empty());

    // About 31 MiB of colour pixels, converted once and then cancelled.
    for (bool cancel : {false, true}) {
        ABitmap large;
        // 4096 * 2646 * 3 = 32,514,048 bytes, about 31 MiB. This must be above
        // kColorModeProgressThreshold, which is measured in getBmpSpace's units.
        ASSERT_TRUE(large.createBitmap(4096, 2646, 72, 72, 24, 1, 4, 0, nullptr));
        ASSERT_GT(large.getFinalHTOBmp()->getBmpSpace(), kColorModeProgressThreshold);
        HTOBitmap* before = large.getFinalHTOBmp();
        // Cancel level 0 lets the first pass finish, and level 1 cancels the second pass.
        sink.cancelAtCheck(cancel ? 1 : 0);
        EXPECT_EQ(changeColorMode(&large, BI_GREY, 8), cancel ? 0 : 1);
        // A finished conversion replaces the final raster object. A cancelled one keeps the same
        // object, still at 24 bits.
        EXPECT_EQ(large.getFinalHTOBmp() == before, cancel);
        EXPECT_EQ(large.getBitsPerPixel(), cancel ? 24 : 8);
    }
    // There is one progress begin per large conversion and none for the small one.
    EXPECT_EQ(sink.begins().size(), 2u);
    EXPECT_EQ(AfxMessageLog::instance().size(), 0u);
}

TEST_F(RasterServices, FailedConversionIsShownAndChangesNothing)
{
    auto bitmap = solid(8, 8, 5);
    const std::vector<uint8_t> before = bitmapPixels(bitmap.get());
    // BI_NONE with 0 bits is a real failure: it returns 0, leaves every pixel unchanged and logs
    // exactly one non-empty message.
    EXPECT_EQ(changeColorMode(bitmap.get(), BI_NONE, 0), 0);
    EXPECT_EQ(bitmapPixels(bitmap.get()), before);
    ASSERT_EQ(AfxMessageLog::instance().size(), 1u);
    EXPECT_FALSE(AfxMessageLog::instance().texts().front().empty());

    ABitmap empty;
    // A bitmap with no raster is refused with 0.
    EXPECT_EQ(changeColorMode(&empty, BI_COLOR, 24), 0);
}
