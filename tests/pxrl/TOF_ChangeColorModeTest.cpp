/*
 * Checks TOF_ChangeColorMode through a helper that appends a source, runs doAction with optional
 * progress and takes back the result bitmap or null. Grey and mask rasters must survive a trip
 * through colour and back unchanged. Colour must turn to grey by luma, and alpha must be added as
 * opaque and dropped exactly. Bad requests must make no raster, and progress must run from 0 to
 * 100 or record a cancel.
 */
#include "pxrl/TOF_ChangeColorMode.h"

#include "pxrl/HTOBitmap.h"
#include "TestProgress.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Runs a conversion and returns its result; null when the operation made none.
std::unique_ptr<HTOBitmap> convert(HTOBitmap& src, BI_BMPTYPE type, int space, int bits,
                                   int* status = nullptr, HTOProgressInfo* progress = nullptr)
{
    TOF_ChangeColorMode op(type, space, bits);
    op.appendHTOBitmap(&src);
    int s = op.doAction(progress);
    if (status)
        *status = s;
    return std::unique_ptr<HTOBitmap>(op.removeHTOBitmap());
}

std::vector<uint8_t> row(const HTOBitmap& bmp)
{
    // The whole first row is taken as stored, rowBytes bytes, so a difference anywhere in the row
    // shows up.
    return {bmp.row(0), bmp.row(0) + bmp.rowBytes()};
}

}  // namespace

TEST(TOF_ChangeColorModeTest, GreyAndMaskSurviveARoundTripThroughColour)
{
    // The package store widens masks to colour to write them and narrows them after loading.
    auto grey = HTOBitmap::create(256, 1, BI_GREY, 8, 300.0, 150.0);
    // Each grey level 0 to 255 appears once, so the round trip is checked for every level.
    for (int i = 0; i < 256; ++i)
        grey->row(0)[i] = uint8_t(i);
    for (BI_BMPTYPE type : {BI_GREY, BI_MASK}) {
        SCOPED_TRACE(type);
        auto start = type == BI_GREY ? grey->clone() : convert(*grey, BI_MASK, HTO_SPACE_NONE, 0);
        ASSERT_TRUE(start);
        // Bits 0 leaves the depth to the operation, and the check below reads 3 bytes per pixel.
        auto color = convert(*start, BI_COLOR, HTO_SPACE_RGB, 0);
        ASSERT_TRUE(color);
        // doOperations returning HTO_OK shows that the result recorded no failed operation.
        EXPECT_EQ(color->doOperations(nullptr), HTO_OK);
        EXPECT_DOUBLE_EQ(color->xDpi(), 300.0);
        for (int i = 0; i < 256; ++i) {
            const uint8_t* p = color->row(0) + i * 3;
            ASSERT_TRUE(p[0] == i && p[1] == i && p[2] == i) << i;
        }
        // Converting back to the starting type must give exactly the original levels: i becomes
        // (i, i, i) and then i again.
        auto back = convert(*color, type, HTO_SPACE_NONE, 0);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->type(), type);
        EXPECT_EQ(row(*back), row(*grey));
    }
}

TEST(TOF_ChangeColorModeTest, ColourToGreyUsesLumaAndAlphaIsAddedOpaqueAndDroppedExactly)
{
    auto color = HTOBitmap::create(4, 1, BI_COLOR, 24);
    // The pixels are pure red, pure green, pure blue and near white 250, 251, 252.
    const uint8_t px[] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 250, 251, 252};
    color->setBits({0, 0, 4, 1}, px);
    auto grey = convert(*color, BI_GREY, HTO_SPACE_NONE, 8);
    ASSERT_TRUE(grey);
    // The expected values agree with weights 77, 150 and 29 out of 256, rounded. Red gives 255 *
    // 77 / 256 = 76.7, so 77. Near white gives (250 * 77 + 251 * 150 + 252 * 29) / 256 = 250.8, so
    // 251.
    EXPECT_EQ(row(*grey), (std::vector<uint8_t>{77, 149, 29, 251}));

    // 32 bits puts an alpha byte of 255 after the three colour bytes of each pixel.
    auto rgba = convert(*color, BI_COLOR, HTO_SPACE_RGB, 32);
    ASSERT_TRUE(rgba);
    EXPECT_EQ(row(*rgba),
              (std::vector<uint8_t>{255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 250, 251, 252, 255}));
    // Going back to 24 bits drops the alpha and must give the original 12 bytes exactly.
    auto again = convert(*rgba, BI_COLOR, HTO_SPACE_RGB, 24);
    ASSERT_TRUE(again);
    EXPECT_EQ(row(*again), std::vector<uint8_t>(px, px + 12));
}

TEST(TOF_ChangeColorModeTest, RefusedRequestsMakeNoRaster)
{
    auto grey = HTOBitmap::create(4, 1, BI_GREY);
    int status = HTO_OK;
    EXPECT_FALSE(convert(*grey, BI_GREY, HTO_SPACE_RGB, 8, &status));  // grey has no RGB space
    EXPECT_EQ(status, HTO_ERR_PARAM);
    // 16 bits in colour is refused as well.
    EXPECT_FALSE(convert(*grey, BI_COLOR, HTO_SPACE_RGB, 16, &status));
    EXPECT_EQ(status, HTO_ERR_PARAM);

    int profile = 0;
    // With a fourth constructor argument, here the address of an int, the request is refused and
    // no result is left to remove.
    TOF_ChangeColorMode withProfile(BI_COLOR, HTO_SPACE_RGB, 24, &profile);
    withProfile.appendHTOBitmap(grey.get());
    EXPECT_EQ(withProfile.doAction(nullptr), HTO_ERR_PARAM);
    EXPECT_EQ(withProfile.removeHTOBitmap(), nullptr);

    // Without an appended source, doAction gives HTO_ERR_NO_SOURCE and removeHTOBitmap gives null.
    TOF_ChangeColorMode noSource(BI_COLOR, HTO_SPACE_RGB, 24);
    EXPECT_EQ(noSource.doAction(nullptr), HTO_ERR_NO_SOURCE);
    EXPECT_EQ(noSource.removeHTOBitmap(), nullptr);
}

TEST(TOF_ChangeColorModeTest, ProgressRunsToTheEndAndCancelIsRecorded)
{
    auto grey = HTOBitmap::create(16, 300, BI_GREY);
    int status = HTO_OK;
    TestProgress watch;
    ASSERT_TRUE(convert(*grey, BI_COLOR, HTO_SPACE_RGB, 24, &status, &watch));
    EXPECT_EQ(status, HTO_OK);
    ASSERT_FALSE(watch.reports.empty());
    // The first report must be 0, the last 100, and none may go backwards.
    EXPECT_EQ(std::tuple(watch.reports.front(), watch.reports.back(), std::ranges::is_sorted(watch.reports)),
              std::tuple(0, 100, true));

    // A cancel level of 1 makes the second report return true. A result still comes back, and it
    // carries the cancel.
    TestProgress cancelSecond(1);
    auto result = convert(*grey, BI_COLOR, HTO_SPACE_RGB, 24, &status, &cancelSecond);
    EXPECT_EQ(status, HTO_ERR_CANCELLED);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->doOperations(nullptr), HTO_ERR_CANCELLED);
}
