#include "pxrl/HTOBitmap.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace {

std::unique_ptr<HTOBitmap> makeRgb(int w, int h) {
    auto bmp = HTOBitmap::create(w, h, BI_COLOR, 24, 100.0, 50.0);
    EXPECT_TRUE(bmp);
    return bmp;
}

std::vector<uint8_t> pattern(size_t n, int seed) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = uint8_t(i * 7 + size_t(seed) * 13);
    return v;
}

}  // namespace

TEST(HTOBitmapTest, NewRasterIsZeroedAndDescribed) {
    auto bmp = makeRgb(5, 3);
    const HTOBmpInfo& info = bmp->getBmpInfo();
    EXPECT_EQ(info.width, 5);
    EXPECT_EQ(info.height, 3);
    EXPECT_EQ(info.bitsPerPixel, 24);
    EXPECT_EQ(info.type, BI_COLOR);
    EXPECT_EQ(info.colorSpace, HTO_SPACE_RGB);
    EXPECT_EQ(info.rowBytes, 15u);
    EXPECT_DOUBLE_EQ(info.xDpi, 100.0);
    EXPECT_DOUBLE_EQ(info.yDpi, 50.0);
    std::vector<uint8_t> all(45, 0xAA);
    ASSERT_EQ(bmp->getBits({0, 0, 5, 3}, all.data()), HTO_OK);
    EXPECT_EQ(std::accumulate(all.begin(), all.end(), 0), 0);
    EXPECT_EQ(bmp->doOperations(nullptr), HTO_OK);
}

TEST(HTOBitmapTest, RowsAndRectanglesRoundTrip) {
    auto bmp = makeRgb(7, 4);
    bmp->prepAccess();
    for (int y = 0; y < 4; ++y) {
        auto row = pattern(21, y);
        ASSERT_EQ(bmp->setBits({0, y, 7, y + 1}, row.data()), HTO_OK);
    }
    // An inner rectangle overwrites only its own pixels.
    auto inner = pattern(2 * 3 * 3, 99);
    ASSERT_EQ(bmp->setBits({2, 1, 5, 3}, inner.data()), HTO_OK);
    bmp->endAccess();

    std::vector<uint8_t> got(2 * 3 * 3);
    ASSERT_EQ(bmp->getBits({2, 1, 5, 3}, got.data()), HTO_OK);
    EXPECT_EQ(got, inner);
    std::vector<uint8_t> row0(21);
    ASSERT_EQ(bmp->getBits({0, 0, 7, 1}, row0.data()), HTO_OK);
    EXPECT_EQ(row0, pattern(21, 0));
    std::vector<uint8_t> row1(21);
    ASSERT_EQ(bmp->getBits({0, 1, 7, 2}, row1.data()), HTO_OK);
    auto expected = pattern(21, 1);
    std::copy(inner.begin(), inner.begin() + 9, expected.begin() + 6);
    EXPECT_EQ(row1, expected);
}

TEST(HTOBitmapTest, RectanglesOutsideTheRasterAreRefused) {
    auto bmp = makeRgb(4, 4);
    std::vector<uint8_t> buf(64 * 3, 0x55);
    EXPECT_EQ(bmp->getBits({0, 0, 5, 1}, buf.data()), HTO_ERR_PARAM);
    EXPECT_EQ(bmp->getBits({-1, 0, 2, 1}, buf.data()), HTO_ERR_PARAM);
    EXPECT_EQ(bmp->setBits({0, 3, 4, 5}, buf.data()), HTO_ERR_PARAM);
    EXPECT_EQ(bmp->setBits({2, 2, 2, 3}, buf.data()), HTO_ERR_PARAM);  // empty
    EXPECT_EQ(bmp->setBits({0, 0, 1, 1}, nullptr), HTO_ERR_PARAM);
    // Nothing was written by the refused calls.
    std::vector<uint8_t> all(48);
    ASSERT_EQ(bmp->getBits({0, 0, 4, 4}, all.data()), HTO_OK);
    EXPECT_EQ(std::accumulate(all.begin(), all.end(), 0), 0);
}

TEST(HTOBitmapTest, AbsurdSizesAndLayoutsAreRefusedWithoutAllocating) {
    int status = HTO_OK;
    EXPECT_FALSE(HTOBitmap::create(0, 10, BI_GREY, 8, 72, 72, &status));
    EXPECT_EQ(status, HTO_ERR_SIZE);
    EXPECT_FALSE(HTOBitmap::create(10, -3, BI_GREY, 8, 72, 72, &status));
    EXPECT_EQ(status, HTO_ERR_SIZE);
    EXPECT_FALSE(HTOBitmap::create(HTOBitmap::kMaxSide + 1, 1, BI_GREY, 8, 72, 72, &status));
    EXPECT_EQ(status, HTO_ERR_SIZE);
    // Each side is allowed, but together they pass the byte limit (12 GiB).
    EXPECT_EQ(HTOBitmap::checkSize(65536, 65536, BI_COLOR, 24), HTO_ERR_SIZE);
    EXPECT_FALSE(HTOBitmap::create(65536, 65536, BI_COLOR, 24, 72, 72, &status));
    EXPECT_EQ(status, HTO_ERR_SIZE);
    EXPECT_FALSE(HTOBitmap::create(10, 10, BI_COLOR, 16, 72, 72, &status));
    EXPECT_EQ(status, HTO_ERR_PARAM);
    EXPECT_FALSE(HTOBitmap::create(10, 10, BI_GREY, 24, 72, 72, &status));
    EXPECT_EQ(status, HTO_ERR_PARAM);
    EXPECT_FALSE(HTOBitmap::create(10, 10, BI_NONE, 0, 72, 72, &status));
    EXPECT_EQ(status, HTO_ERR_PARAM);
    // Default depths.
    EXPECT_EQ(HTOBitmap::create(2, 2, BI_COLOR)->bitsPerPixel(), 24);
    EXPECT_EQ(HTOBitmap::create(2, 2, BI_MASK)->bitsPerPixel(), 8);
}

TEST(HTOBitmapTest, CopiesAreIndependent) {
    auto bmp = makeRgb(3, 2);
    auto px = pattern(18, 4);
    ASSERT_EQ(bmp->setBits({0, 0, 3, 2}, px.data()), HTO_OK);
    auto copy = HTOBitmap::NewBiBmpCopy(bmp->getBiBmp());
    auto clone = bmp->clone();
    ASSERT_TRUE(copy && clone);
    std::vector<uint8_t> zero(18, 0);
    ASSERT_EQ(bmp->setBits({0, 0, 3, 2}, zero.data()), HTO_OK);
    std::vector<uint8_t> got(18);
    ASSERT_EQ(copy->getBits({0, 0, 3, 2}, got.data()), HTO_OK);
    EXPECT_EQ(got, px);
    ASSERT_EQ(clone->getBits({0, 0, 3, 2}, got.data()), HTO_OK);
    EXPECT_EQ(got, px);
    EXPECT_DOUBLE_EQ(copy->xDpi(), 100.0);
    EXPECT_DOUBLE_EQ(copy->yDpi(), 50.0);
    EXPECT_FALSE(HTOBitmap::NewBiBmpCopy(HTOBiBmp{bmp->getBmpInfo(), nullptr}));
}

TEST(HTOBitmapTest, SpaceIsCountedInWholeMebibytes) {
    EXPECT_EQ(HTOBitmap::create(1024, 1024, BI_GREY)->getBmpSpace(), 1u);
    EXPECT_EQ(HTOBitmap::create(1024, 1025, BI_GREY)->getBmpSpace(), 2u);
    EXPECT_EQ(HTOBitmap::create(1024, 31 * 1024, BI_GREY)->getBmpSpace(), 31u);
}

TEST(HTOBitmapTest, DisplayCopiesFollowThePixels) {
    auto bmp = HTOBitmap::create(8, 8, BI_GREY);
    std::vector<uint8_t> grey(64, 200);
    ASSERT_EQ(bmp->setBits({0, 0, 8, 8}, grey.data()), HTO_OK);

    EXPECT_EQ(bmp->getPreviewBmp(), bmp.get());  // ratio 1 shows the raster itself
    bmp->resetDisplayRatio(0.5);
    const HTOBitmap* preview = bmp->getPreviewBmp();
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->width(), 4);
    EXPECT_EQ(preview->height(), 4);
    EXPECT_EQ(preview->row(2)[2], 200);
    const HTOBitmap* display = bmp->getFinalBmp();
    ASSERT_TRUE(display);
    EXPECT_EQ(display->bitsPerPixel(), 32);
    EXPECT_EQ(display->row(0)[0], 200);
    EXPECT_EQ(display->row(0)[3], 255);

    // A write inside a bracket drops the copies only when the bracket ends.
    bmp->prepAccess();
    std::vector<uint8_t> dark(64, 10);
    ASSERT_EQ(bmp->setBits({0, 0, 8, 8}, dark.data()), HTO_OK);
    EXPECT_TRUE(bmp->hasDisplayCopies());
    bmp->endAccess();
    EXPECT_FALSE(bmp->hasDisplayCopies());
    EXPECT_EQ(bmp->getPreviewBmp()->row(0)[0], 10);

    // Clearing without `all` keeps the preview at the current ratio only.
    bmp->resetDisplayRatio(0.25);
    ASSERT_TRUE(bmp->getPreviewBmp());
    bmp->ClearPreviewBmps(0);
    EXPECT_TRUE(bmp->hasDisplayCopies());
    bmp->ClearPreviewBmps(1);
    EXPECT_FALSE(bmp->hasDisplayCopies());
}
