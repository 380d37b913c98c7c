/*
 * Checks HTOBitmap rectangle reads and writes, copies and creation limits. setBits and getBits
 * take a rectangle whose right and bottom edges are exclusive, so {0, 1, 7, 2} is all of row 1.
 * Rectangles outside the raster, empty rectangles and null buffers are refused and must leave the
 * pixels untouched. Copies must keep their pixels and resolution after the source changes. create
 * must refuse bad sizes and layouts with a status.
 */
#include "pxrl/HTOBitmap.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Byte i is (i * 7 + seed * 13) mod 256, so seed 1 starts 13, 20, 27 and each row written below
// differs from the others.
std::vector<uint8_t> pattern(size_t n, int seed)
{
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = uint8_t(i * 7 + size_t(seed) * 13);
    return v;
}

std::vector<uint8_t> bits(const HTOBitmap& bmp, HTORect r)
{
    // The buffer holds width * height * bytesPerPixel bytes. A failed read only records a
    // non-fatal failure and returns the buffer still zero.
    std::vector<uint8_t> v(size_t(r.width()) * size_t(r.height()) * size_t(bmp.bytesPerPixel()));
    EXPECT_EQ(bmp.getBits(r, v.data()), HTO_OK);
    return v;
}

}  // namespace

TEST(HTOBitmapTest, RectanglesRoundTripAndBadOnesWriteNothing)
{
    // 7 x 4 pixels at 24 bits is 3 bytes each, so the whole raster is 84 bytes. The last two
    // arguments are the x and y resolution; the copy later reports 50 as its y resolution.
    auto bmp = HTOBitmap::create(7, 4, BI_COLOR, 24, 100.0, 50.0);
    ASSERT_TRUE(bmp);
    EXPECT_EQ(bits(*bmp, {0, 0, 7, 4}), std::vector<uint8_t>(84, 0));  // a new raster is black

    std::vector<uint8_t> junk(64 * 3, 0x55);
    // Right edge 8 is past width 7, left -1 is before the raster, bottom 5 is past height 4, and
    // {2, 2, 2, 3} has no width. The 192-byte junk buffer covers any of these, so a failure can
    // only come from the rectangle check.
    for (HTORect bad :
         {HTORect{0, 0, 8, 1}, HTORect{-1, 0, 2, 1}, HTORect{0, 3, 4, 5}, HTORect{2, 2, 2, 3}}) {
        SCOPED_TRACE(testing::Message() << bad.left << "," << bad.top << "," << bad.right);
        EXPECT_EQ(bmp->getBits(bad, junk.data()), HTO_ERR_PARAM);
        EXPECT_EQ(bmp->setBits(bad, junk.data()), HTO_ERR_PARAM);
    }
    EXPECT_EQ(bmp->setBits({0, 0, 1, 1}, nullptr), HTO_ERR_PARAM);
    // The raster is still all zero, so none of the refused writes changed a pixel.
    EXPECT_EQ(bits(*bmp, {0, 0, 7, 4}), std::vector<uint8_t>(84, 0));

    bmp->prepAccess();
    for (int y = 0; y < 4; ++y)
        ASSERT_EQ(bmp->setBits({0, y, 7, y + 1}, pattern(21, y).data()), HTO_OK);
    // The inner rectangle is columns 2 to 4 of rows 1 and 2: 3 x 2 pixels x 3 bytes = 18 bytes.
    auto inner = pattern(2 * 3 * 3, 99);
    ASSERT_EQ(bmp->setBits({2, 1, 5, 3}, inner.data()), HTO_OK);  // overwrites only its pixels
    bmp->endAccess();
    EXPECT_EQ(bits(*bmp, {2, 1, 5, 3}), inner);
    EXPECT_EQ(bits(*bmp, {0, 0, 7, 1}), pattern(21, 0));
    auto row1 = pattern(21, 1);
    // Row 1 is its pattern with columns 2 to 4 (bytes 6 to 14) replaced by inner's first 9 bytes,
    // which are inner's first row.
    std::copy(inner.begin(), inner.begin() + 9, row1.begin() + 6);
    EXPECT_EQ(bits(*bmp, {0, 1, 7, 2}), row1);

    // Copies keep the pixels and resolution after the original changes.
    auto copy = HTOBitmap::NewBiBmpCopy(bmp->getBiBmp());
    auto clone = bmp->clone();
    ASSERT_TRUE(copy && clone);
    auto before = bits(*bmp, {0, 0, 7, 4});
    // Zeroing the original after the copies are made shows the copies do not share its pixels.
    ASSERT_EQ(bmp->setBits({0, 0, 7, 4}, std::vector<uint8_t>(84, 0).data()), HTO_OK);
    EXPECT_EQ(std::pair(bits(*copy, {0, 0, 7, 4}), bits(*clone, {0, 0, 7, 4})), std::pair(before, before));
    EXPECT_DOUBLE_EQ(copy->yDpi(), 50.0);
    // An info block with null bits gives no copy.
    EXPECT_FALSE(HTOBitmap::NewBiBmpCopy(HTOBiBmp{bmp->getBmpInfo(), nullptr}));
}

TEST(HTOBitmapTest, AbsurdSizesAndLayoutsAreRefusedWithoutAllocating)
{
    struct Case {
        int w, h;
        BI_BMPTYPE type;
        int bits;
        int status;
    };
    const Case cases[] = {
        {0, 10, BI_GREY, 8, HTO_ERR_SIZE},
        {10, -3, BI_GREY, 8, HTO_ERR_SIZE},
        {HTOBitmap::kMaxSide + 1, 1, BI_GREY, 8, HTO_ERR_SIZE},
        {65536, 65536, BI_COLOR, 24, HTO_ERR_SIZE},  // each side fits, the bytes do not
        {10, 10, BI_COLOR, 16, HTO_ERR_PARAM},
        {10, 10, BI_GREY, 24, HTO_ERR_PARAM},
        {10, 10, BI_NONE, 0, HTO_ERR_PARAM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " " << c.bits);
        // Status starts at HTO_OK, so a create that never sets it fails the check.
        int status = HTO_OK;
        EXPECT_FALSE(HTOBitmap::create(c.w, c.h, c.type, c.bits, 72, 72, &status));
        EXPECT_EQ(status, c.status);
    }
    // Space is rounded up to whole mebibytes: a byte over one counts as two.
    EXPECT_EQ(HTOBitmap::create(1024, 1025, BI_GREY)->getBmpSpace(), 2u);
}
