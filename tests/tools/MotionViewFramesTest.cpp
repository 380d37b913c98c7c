// The frame stage of Create Motion View: bitmaps placed in any way are drawn into upright
// 24-bit RGB pixels of one size and one kind of transparency, checked pixel by pixel.
#include "MotionViewTestSupport.h"

#include <gmock/gmock.h>

#include <cmath>

using namespace motiontest;
using ::testing::Each;
using ::testing::ElementsAre;

namespace {

// Owns the entries of a list handed to prepareFrameBitmaps, whatever it replaced them with.
struct FrameList {
    AObList list;
    ~FrameList()
    {
        for (ARoot* item : list)
            delete item;
    }
    ABitmap* at(int i) const { return static_cast<ABitmap*>(list.GetAt(i)); }
};

class MotionViewFramesTest : public MotionViewTest {
protected:
    ABitmap* patterned(int width, int height, int seed, double dpi = 10.0)
    {
        auto* bitmap = new ABitmap();
        paintPattern(*bitmap, width, height, seed, dpi);
        return bitmap;
    }
    AMotionViewCreateTool tool;
    FrameList frames;
};

}  // namespace

TEST_F(MotionViewFramesTest, TurnedOrMirroredBitmapsAreDrawnAsShownAndUprightOnesKept)
{
    // Turned a quarter: 4 x 2 pixels show as 2 x 4, source pixel (Y, 1 - X) at (X, Y).
    ABitmap* turned = patterned(4, 2, 1);
    turned->setMatrix(AQuickMatrix::rotation(M_PI / 2) * AQuickMatrix::translation(3, 3));
    ABitmap* mirrored = patterned(4, 2, 2);
    mirrored->setMatrix(AQuickMatrix::scaling(-1, 1) * AQuickMatrix::translation(3, 3));
    // Upright at twice the size: its pixels are used as they are.
    ABitmap* upright = patterned(4, 2, 3);
    upright->setMatrix(AQuickMatrix::scaling(2, 2) * AQuickMatrix::translation(1, 1));
    for (ABitmap* bitmap : {turned, mirrored, upright})
        frames.list.AddTail(bitmap);

    // The turned frame differs in size from the others: keep sizes when asked.
    user.answerMessage("different sizes", IDCANCEL);
    EXPECT_EQ(tool.prepareFrameBitmaps(frames.list), 0);

    const ABitmap& t = *frames.at(0);
    ASSERT_EQ(std::tuple(t.getWidth(), t.getHeight()), std::tuple(2, 4));
    std::vector<uint8_t> expected;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 2; ++x)
            for (int c = 0; c < 3; ++c)
                expected.push_back(patternByte(1, 1 - x, y, c));
    EXPECT_EQ(pixelsOf(&t), expected);
    EXPECT_NEAR(t.getBoundingBox().left, 2.8, 1e-9);
    EXPECT_NEAR(t.getBoundingBox().top, 3.0, 1e-9);

    const std::vector<uint8_t> m = pixelsOf(frames.at(1));
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(m[size_t(4 + x) * 3], patternByte(2, 1, 3 - x, 0)) << x;
    EXPECT_EQ(frames.at(2), upright);
    EXPECT_EQ(pixelsOf(upright), pattern(4, 2, 3));
}

TEST_F(MotionViewFramesTest, ATurnedTransparentBitmapKeepsItsMaskAlignedAndNothingAroundIt)
{
    auto* bitmap = new ATransparentBitmap();
    paintPattern(*bitmap, 10, 10, 4, 10.0);
    bitmap->setMaskBitmap(makeMask(10, 10, 200, 10.0));
    bitmap->setMatrix(AQuickMatrix::rotation(M_PI / 4));
    frames.list.AddTail(bitmap);
    ASSERT_EQ(tool.prepareFrameBitmaps(frames.list), 1);

    auto* made = dynamic_cast<ATransparentBitmap*>(frames.at(0));
    ASSERT_NE(made, nullptr);
    const ABitmap* mask = made->getMaskBitmap();
    ASSERT_NE(mask, nullptr);
    // A square of 10 turned by 45 degrees spans 10 x sqrt(2).
    EXPECT_EQ(std::tuple(made->getWidth(), mask->getWidth(), mask->getHeight()),
              std::tuple(15, 15, made->getHeight()));
    EXPECT_EQ(mask->getMatrix(), made->getMatrix());
    // The corners lie outside the turned square: white and uncovered. The centre is covered.
    EXPECT_EQ(pixelsOf(made)[0], 255);
    const std::vector<uint8_t> cover = pixelsOf(mask);
    EXPECT_EQ(std::tuple(cover[0], cover[size_t(7) * 15 + 7]), std::tuple(0, 200));
}

TEST_F(MotionViewFramesTest, GreyBecomesRgbWithProgressAndEmptyEntriesFail)
{
    auto* grey = new ABitmap();
    ASSERT_TRUE(grey->createBitmap(3, 2, 10, 10, 8, 1, BI_GREY, 0, nullptr));
    const uint8_t values[6] = {0, 40, 80, 120, 160, 255};
    grey->writeData(ARect(0, 0, 3, 2), values, -1);
    frames.list.AddTail(grey);
    frames.list.AddTail(patterned(3, 2, 5));
    frames.list.AddTail(patterned(3, 2, 6));

    ASSERT_EQ(tool.prepareFrameBitmaps(frames.list), 1);
    std::vector<uint8_t> rgb;
    for (uint8_t v : values)
        rgb.insert(rgb.end(), {v, v, v});
    EXPECT_EQ(pixelsOf(frames.at(0)), rgb);
    EXPECT_THAT(progress.percentages(), ElementsAre(33, 66, 100));
    EXPECT_THAT(progress.begins(), ElementsAre("Converting:"));

    FrameList empty;
    EXPECT_EQ(tool.prepareFrameBitmaps(empty.list), 0);
    empty.list.AddTail(new ABitmap());
    EXPECT_EQ(tool.prepareFrameBitmaps(empty.list), 0);
    EXPECT_TRUE(shownTexts().empty());
}

TEST_F(MotionViewFramesTest, PlainBitmapsAmongTransparentOnesGetAMaskThatShowsThemWhole)
{
    frames.list.AddTail(patterned(6, 4, 1));
    auto* transparent = new ATransparentBitmap();
    paintPattern(*transparent, 6, 4, 2, 10.0);
    transparent->setMaskBitmap(makeMask(6, 4, 0x80, 10.0));
    frames.list.AddTail(transparent);
    frames.list.AddTail(patterned(6, 4, 3));

    ASSERT_EQ(tool.prepareFrameBitmaps(frames.list), 1);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        auto* frame = dynamic_cast<ATransparentBitmap*>(frames.at(i));
        ASSERT_NE(frame, nullptr);
        ASSERT_NE(frame->getMaskBitmap(), nullptr);
        EXPECT_THAT(pixelsOf(frame->getMaskBitmap()), Each(i == 1 ? 0x80 : 0xFF));
        EXPECT_EQ(pixelsOf(frame), pattern(6, 4, i + 1));
    }
}

TEST_F(MotionViewFramesTest, DifferentSizesAreResizedToTheSizeChosenKeepingPrintedSize)
{
    frames.list.AddTail(patterned(100, 80, 1, 50.0));
    frames.list.AddTail(patterned(120, 80, 2, 60.0));
    // Only this bitmap's mask differs: it counts as a different size too.
    auto* masked = new ATransparentBitmap();
    paintPattern(*masked, 100, 80, 3, 50.0);
    masked->setMaskBitmap(makeMask(50, 40, 255, 25.0));
    frames.list.AddTail(masked);

    user.answerMessage("different sizes", IDOK);
    user.addDialog(kResizeDialog, DialogScript()
                                      .then([](CDialog& d) {
                                          EXPECT_EQ(d.control(1159)->text, "100");
                                          EXPECT_EQ(d.control(1160)->text, "80");
                                      })
                                      .type(1159, "50")
                                      .type(1160, "40")
                                      .ok());
    ASSERT_EQ(tool.prepareFrameBitmaps(frames.list), 1);
    ASSERT_EQ(AfxMessageLog::instance().size(), 1u);
    EXPECT_EQ(AfxMessageLog::instance().messages()[0].type, MB_OKCANCEL);

    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(std::tuple(frames.at(i)->getWidth(), frames.at(i)->getHeight()), std::tuple(50, 40));
        EXPECT_NEAR(frames.at(i)->getBoundingBox().Width(), 2.0, 1e-9);  // two inches, as before
    }
    const ABitmap* mask = static_cast<ATransparentBitmap*>(frames.at(2))->getMaskBitmap();
    EXPECT_EQ(std::tuple(mask->getWidth(), mask->getHeight()), std::tuple(50, 40));
    // A bilinear resize of a 100 x 80 frame to 50 x 40 does not just pick pixels.
    EXPECT_NE(pixelsOf(frames.at(1)), pattern(50, 40, 2));
}
