#include "pxrl/TOF_ChangeColorMode.h"

#include "pxrl/HTOBitmap.h"
#include "TestProgress.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Runs a conversion and returns its result; null when the operation made none.
std::unique_ptr<HTOBitmap> convert(HTOBitmap& src, BI_BMPTYPE type, int space, int bits,
                                   int* status = nullptr, HTOProgressInfo* progress = nullptr) {
    TOF_ChangeColorMode op(type, space, bits);
    op.appendHTOBitmap(&src);
    int s = op.doAction(progress);
    if (status)
        *status = s;
    return std::unique_ptr<HTOBitmap>(op.removeHTOBitmap());
}

std::unique_ptr<HTOBitmap> greyRamp() {
    auto grey = HTOBitmap::create(256, 1, BI_GREY, 8, 300.0, 150.0);
    std::vector<uint8_t> ramp(256);
    for (int i = 0; i < 256; ++i)
        ramp[size_t(i)] = uint8_t(i);
    grey->setBits({0, 0, 256, 1}, ramp.data());
    return grey;
}

}  // namespace

TEST(TOF_ChangeColorModeTest, GreyToColourAndBackIsExactForEveryValue) {
    auto grey = greyRamp();
    auto color = convert(*grey, BI_COLOR, HTO_SPACE_RGB, 24);
    ASSERT_TRUE(color);
    EXPECT_EQ(color->doOperations(nullptr), HTO_OK);
    EXPECT_EQ(color->bitsPerPixel(), 24);
    EXPECT_DOUBLE_EQ(color->xDpi(), 300.0);
    EXPECT_DOUBLE_EQ(color->yDpi(), 150.0);
    for (int i = 0; i < 256; ++i) {
        const uint8_t* p = color->row(0) + i * 3;
        ASSERT_TRUE(p[0] == i && p[1] == i && p[2] == i) << i;
    }
    auto back = convert(*color, BI_GREY, HTO_SPACE_NONE, 0);
    ASSERT_TRUE(back);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(back->row(0)[i], i);
}

TEST(TOF_ChangeColorModeTest, ColourToGreyUsesLuma) {
    auto color = HTOBitmap::create(4, 1, BI_COLOR, 24);
    const uint8_t px[] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
    color->setBits({0, 0, 4, 1}, px);
    auto grey = convert(*color, BI_GREY, HTO_SPACE_NONE, 8);
    ASSERT_TRUE(grey);
    EXPECT_EQ(grey->row(0)[0], 77);
    EXPECT_EQ(grey->row(0)[1], 149);
    EXPECT_EQ(grey->row(0)[2], 29);
    EXPECT_EQ(grey->row(0)[3], 255);
}

TEST(TOF_ChangeColorModeTest, MaskReadAsColourComesBackUnchanged) {
    // The package store widens a mask to colour to write it and narrows it back after loading.
    auto mask = greyRamp();
    auto asMask = convert(*mask, BI_MASK, HTO_SPACE_NONE, 0);
    ASSERT_TRUE(asMask);
    EXPECT_EQ(asMask->type(), BI_MASK);
    auto color = convert(*asMask, BI_COLOR, HTO_SPACE_RGB, 0);
    ASSERT_TRUE(color);
    EXPECT_EQ(color->bitsPerPixel(), 24);
    auto back = convert(*color, BI_MASK, HTO_SPACE_NONE, 0);
    ASSERT_TRUE(back);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(back->row(0)[i], i);
}

TEST(TOF_ChangeColorModeTest, AlphaIsAddedOpaqueAndDroppedExactly) {
    auto rgb = HTOBitmap::create(2, 1, BI_COLOR, 24);
    const uint8_t px[] = {1, 2, 3, 250, 251, 252};
    rgb->setBits({0, 0, 2, 1}, px);
    auto rgba = convert(*rgb, BI_COLOR, HTO_SPACE_RGB, 32);
    ASSERT_TRUE(rgba);
    const uint8_t want[] = {1, 2, 3, 255, 250, 251, 252, 255};
    EXPECT_EQ(std::vector<uint8_t>(rgba->row(0), rgba->row(0) + 8),
              std::vector<uint8_t>(want, want + 8));
    auto again = convert(*rgba, BI_COLOR, HTO_SPACE_RGB, 24);
    ASSERT_TRUE(again);
    EXPECT_EQ(std::vector<uint8_t>(again->row(0), again->row(0) + 6),
              std::vector<uint8_t>(px, px + 6));
}

TEST(TOF_ChangeColorModeTest, RefusedRequestsMakeNoRaster) {
    auto grey = greyRamp();
    int status = HTO_OK;
    EXPECT_FALSE(convert(*grey, BI_GREY, HTO_SPACE_RGB, 8, &status));  // grey has no RGB space
    EXPECT_EQ(status, HTO_ERR_PARAM);
    EXPECT_FALSE(convert(*grey, BI_COLOR, HTO_SPACE_RGB, 16, &status));
    EXPECT_EQ(status, HTO_ERR_PARAM);

    int profile = 0;
    TOF_ChangeColorMode withProfile(BI_COLOR, HTO_SPACE_RGB, 24, &profile);
    withProfile.appendHTOBitmap(grey.get());
    EXPECT_EQ(withProfile.doAction(nullptr), HTO_ERR_PARAM);
    EXPECT_EQ(withProfile.removeHTOBitmap(), nullptr);

    TOF_ChangeColorMode noSource(BI_COLOR, HTO_SPACE_RGB, 24);
    EXPECT_EQ(noSource.doAction(nullptr), HTO_ERR_NO_SOURCE);
    EXPECT_EQ(noSource.removeHTOBitmap(), nullptr);
}

TEST(TOF_ChangeColorModeTest, CancelIsRecordedInTheResult) {
    auto grey = HTOBitmap::create(16, 300, BI_GREY);
    TestProgress cancelSecond(1);
    int status = HTO_OK;
    auto result = convert(*grey, BI_COLOR, HTO_SPACE_RGB, 24, &status, &cancelSecond);
    EXPECT_EQ(status, HTO_ERR_CANCELLED);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->doOperations(nullptr), HTO_ERR_CANCELLED);

    TestProgress watch;
    auto done = convert(*grey, BI_COLOR, HTO_SPACE_RGB, 24, &status, &watch);
    EXPECT_EQ(status, HTO_OK);
    ASSERT_FALSE(watch.reports.empty());
    EXPECT_EQ(watch.reports.front(), 0);
    EXPECT_EQ(watch.reports.back(), 100);
    EXPECT_TRUE(std::is_sorted(watch.reports.begin(), watch.reports.end()));
}
