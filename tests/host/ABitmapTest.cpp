/*
 * Tests for ABitmap and ATransparentBitmap. They cover refusal of impossible bitmaps and of
 * changes to locked ones, channel-wise reads and writes, an invert operation undone and redone
 * through the document's undo list, duplicates that share pixels and mask until one is written,
 * and drawing through a scaling matrix and a mask. Each test builds its bitmap with createBitmap,
 * writes known bytes with fill or writeData, and compares the samples helper pixels against worked
 * values.
 */
#include "host/model/ABitmap.h"

#include "support/InvertOp.h"
#include "host/model/ADatabase.h"
#include "host/model/ADocument.h"
#include "host/model/ADrawInfo.h"
#include "host/model/AOffscreenDevice.h"
#include "host/model/ATransparentBitmap.h"

#include "pxrl/HTOBitmap.h"

#include "PictureSamples.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using samples::pixels;

// Writes base plus the byte's index, wrapping past 255, into every byte. A failed ASSERT here ends
// only this helper, not the calling test.
void fill(ABitmap& bmp, uint8_t base)
{
    // The byte count is width times height times bytes per pixel; a 4 x 4 bitmap at 24 bits gives
    // 48.
    std::vector<uint8_t> px(size_t(bmp.getWidth()) * size_t(bmp.getHeight()) *
                            size_t(bmp.getBitsPerPixel() / 8));
    for (size_t i = 0; i < px.size(); ++i)
        px[i] = uint8_t(base + i);
    bmp.lockAccess();
    // Channel -1 writes whole pixels; a return of 1 means the write was taken.
    ASSERT_EQ(bmp.writeData(ARect(0, 0, bmp.getWidth(), bmp.getHeight()), px.data(), -1), 1);
    bmp.unlockAccess();
}

}  // namespace

TEST(ABitmapTest, ImpossibleBitmapsAndChangesToLockedOnesAreRefused)
{
    // An all-zero palette with 8 bits is one of the refused cases.
    int palette[256] = {};
    // Width, height, resolution, bits, planes and palette.
    for (auto [w, h, dpi, bits, planes, colours] :
         {std::tuple<int, int, double, int, int, int*>{0, 10, 72, 24, 1, nullptr},
          {10, 10, 72, 24, 2, nullptr},
          {10, 10, 72, 8, 1, palette},
          {10, 10, -1, 24, 1, nullptr},
          {70000, 70000, 72, 24, 1, nullptr}}) {
        ABitmap refused;
        // The last case would need about 14.7 GB: 70000 × 70000 × 3 bytes.
        EXPECT_EQ(refused.createBitmap(w, h, dpi, 72, bits, planes, 4, 0, colours), 0) << w;
        EXPECT_FALSE(refused.hasRaster());
    }
    ABitmap bmp;
    ASSERT_EQ(bmp.createBitmap(2, 2, 72, 72, 8, 1, 2, 0, nullptr), 1);
    // A zero resolution is refused.
    EXPECT_EQ(bmp.onSetDPI(0.0, 10.0), 0);
    bmp.setObjectFlags(kObjLocked, 1);
    InvertOp op;
    // The operation is applied before it is offered, so the check can confirm its result survives
    // the refusal.
    op.apply(bmp.getFinalHTOBmp(), nullptr, nullptr);
    // Refused: the operation and its result stay ours.
    EXPECT_EQ(std::tuple(bmp.onAddBitmapOp(&op), op.getResult() != nullptr, bmp.getResultCount()),
              std::tuple(0, true, 0));
}

TEST(ABitmapTest, ReadAndWriteDataByRectangleAndChannel)
{
    ABitmap bmp;
    ASSERT_EQ(bmp.createBitmap(3, 2, 72, 72, 24, 1, 4, 0, nullptr), 1);
    fill(bmp, 10);
    std::vector<uint8_t> expected = pixels(bmp);
    // Bytes 1, 4, …, 16 are the green samples of the six pixels.
    for (size_t i = 1; i < 18; i += 3)
        expected[i] = 200;

    // Channel 1 only: the green bytes change, red and blue stay.
    std::vector<uint8_t> green(18, 200);
    ASSERT_EQ(bmp.writeData(ARect(0, 0, 3, 2), green.data(), 1), 1);
    EXPECT_EQ(pixels(bmp), expected);

    // Channel 3 is past the three channels of a 24-bit pixel.
    EXPECT_EQ(bmp.writeData(ARect(0, 0, 3, 2), green.data(), 3), 0);
    // The rectangle reaches x = 4, beyond the width of 3.
    EXPECT_EQ(bmp.readData(ARect(2, 0, 4, 1), green.data()), 0);
}

TEST(ABitmapTest, BitmapOperationUndoesAndRedoesInTheDocument)
{
    ADocument doc;
    auto* bmp = new ABitmap();
    ASSERT_EQ(bmp->createBitmap(4, 4, 72, 72, 24, 1, 4, 0, nullptr), 1);
    fill(*bmp, 0);
    ASSERT_EQ(doc.getDatabase()->insertChild(bmp), 1);
    std::vector<uint8_t> original = pixels(*bmp);

    auto* op = new InvertOp();
    ASSERT_TRUE(op->apply(bmp->getFinalHTOBmp(), nullptr, nullptr));
    ASSERT_EQ(bmp->onAddBitmapOp(op), 1);
    std::vector<uint8_t> inverted = pixels(*bmp);
    // With base 0, original[5] is 5, so the inverted byte must be 250.
    EXPECT_EQ(std::pair(int(inverted[5]), doc.isModified()), std::pair(255 - original[5], true));

    ASSERT_EQ(doc.getUndoList().undo(), 1);
    EXPECT_EQ(pixels(*bmp), original);
    ASSERT_EQ(doc.getUndoList().redo(), 1);
    EXPECT_EQ(pixels(*bmp), inverted);
}

TEST(ABitmapTest, DuplicatesShareThePixelsAndMaskUntilOneChangesThem)
{
    // Which of the original, its copy and the copy's copy is changed; the others keep the pixels.
    for (int changed : {0, 1, 2}) {
        SCOPED_TRACE(changed);
        ATransparentBitmap original;
        ASSERT_EQ(original.createBitmap(4, 3, 72, 72, 24, 1, 4, 0, nullptr), 1);
        fill(original, 1);
        auto* mask = new ABitmap();
        ASSERT_EQ(mask->createBitmap(4, 3, 72, 72, 8, 1, 1, 0, nullptr), 1);
        fill(*mask, 100);
        original.setMaskBitmap(mask);
        const std::vector<uint8_t> before = pixels(original);
        std::unique_ptr<ABitmap> copy(original.deepDuplicate());
        std::unique_ptr<ABitmap> copyOfCopy(copy->deepDuplicate());
        // A copy of a copy starts with its pixels not loaded, so the check happens before anything
        // reads them.
        EXPECT_FALSE(copyOfCopy->arePixelsLoaded());
        auto* twin = dynamic_cast<ATransparentBitmap*>(copyOfCopy.get());
        ASSERT_TRUE(twin && twin->getMaskBitmap() && twin->getMaskBitmap() != mask);
        EXPECT_EQ(pixels(*twin->getMaskBitmap()), pixels(*mask));
        ABitmap* all[] = {&original, copy.get(), copyOfCopy.get()};
        // Writing through one of the three must leave the other two equal to before, including
        // when the original is changed.
        fill(*all[changed], 50);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(pixels(*all[i]) == before, i != changed) << i;
    }
}

TEST(ABitmapTest, DrawPlacesPixelsThroughMatrixAndMask)
{
    // 3 x 1 pixels at 1 dpi, drawn at 10 device pixels an inch: each pixel covers
    // 10 x 10.
    ATransparentBitmap bmp;
    ASSERT_EQ(bmp.createBitmap(3, 1, 1.0, 1.0, 24, 1, 4, 0, nullptr), 1);
    const uint8_t px[] = {255, 0, 0, 101, 101, 101, 0, 0, 255};
    bmp.writeData(ARect(0, 0, 3, 1), px, -1);
    auto* mask = new ABitmap();
    ASSERT_EQ(mask->createBitmap(3, 1, 1.0, 1.0, 8, 1, 1, 0, nullptr), 1);
    const uint8_t cover[] = {255, 128, 0};
    mask->writeData(ARect(0, 0, 3, 1), cover, -1);
    bmp.setMaskBitmap(mask);
    // Moving by one bitmap unit shifts the drawing by 10 device pixels. Samples at x = 5, 15, 25
    // and 35 therefore fall on white, red, grey and the masked-out pixel.
    bmp.move(1, 0);

    AOffscreenDevice device(nullptr, AFRect(0, 0, 50, 10), 1, 24);
    ADrawInfo info(ADrawInfo::kScreen, nullptr, 0);
    info.setMatrix(AQuickMatrix::scaling(10, 10));
    ASSERT_EQ(bmp.draw(&device, &info), 1);
    std::vector<uint8_t> row;
    for (int x : {5, 15, 25, 35})
        row.insert(row.end(), device.pixel(x, 5), device.pixel(x, 5) + 3);
    // White left of the bitmap; 101 at 128/255 over white is 177.5 and a little more: 178; the
    // masked-out pixel leaves white.
    EXPECT_EQ(row, (std::vector<uint8_t>{255, 255, 255, 255, 0, 0, 178, 178, 178, 255, 255, 255}));

    bmp.setObjectFlags(kObjHidden, 1);
    AOffscreenDevice blank(nullptr, AFRect(0, 0, 50, 10), 1, 24);
    EXPECT_EQ(bmp.draw(&blank, &info), 1);
    // The red pixel would put green 0 at x = 15. A green of 255 shows the hidden bitmap drew
    // nothing, though draw still returned 1.
    EXPECT_EQ(blank.pixel(15, 5)[1], 255);
}
