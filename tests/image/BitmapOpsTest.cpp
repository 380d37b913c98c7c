// Raster operations reaching every frame and mask of a 3D image, and vector objects burnt into
// frames tile by tile: which bitmaps change, progress and cancel, failure messages, undo, and
// where the drawn pixels land.
#include "support/FrameEditTestSupport.h"

#include "image/ABmpAddVectorsOp.h"

#include "support/InvertOp.h"
#include "support/RecordingProgress.h"
#include "host/model/ARectangleShape.h"

#include "pxrl/HTOBitmap.h"

#include <gtest/gtest.h>

#include <memory>

using namespace editest;

namespace {

const auto inverted = InvertOp::inverted;

// Every frame's and mask's pixels.
std::vector<std::vector<uint8_t>> allPixels(const AVXImage& image)
{
    std::vector<std::vector<uint8_t>> all = framePixels(image);
    for (int i = 0; i < image.getNumberOfFrames(); ++i)
        all.push_back(pixelsOf(maskOf(image.getFrame(i))));
    return all;
}

// As the host does: the operation runs on the current frame, then the image takes it.
int runOnImage(AVXImage& image, ABitmapOp* op)
{
    op->apply(image.getFinalHTOBmp(), image.getClippedMarquee(), nullptr);
    return image.onAddBitmapOp(op);
}

class BitmapOpsTest : public ::testing::Test {
protected:
    Scene scene;
    ARecordingProgress progress;
    AScopedProgressSink sink{&progress};
    int runs = 0;
};

TEST_F(BitmapOpsTest, ApplyToAllReachesEveryFrameAndMaskAsOneUndoableChange)
{
    AVXImage* image = scene.add(patternImage(4, 5, 3, true));
    image->setApplyToAll(1);
    image->setCurrentFrame(2);
    const auto before = allPixels(*image);

    scene.undo().beginStep("Invert");
    ASSERT_EQ(runOnImage(*image, new InvertOp(&runs)), 1);
    scene.undo().endStep();
    // The host's run on the current frame, then three other frames and four masks.
    EXPECT_EQ(runs, 1 + 7);
    const auto after = allPixels(*image);
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(after[i], inverted(before[i])) << "bitmap " << i;
    EXPECT_EQ(progress.reports().back().prefix, "Applying: ");

    ASSERT_EQ(scene.undo().undo(), 1);
    EXPECT_EQ(allPixels(*image), before);
    ASSERT_EQ(scene.undo().redo(), 1);
    EXPECT_EQ(allPixels(*image), after);
}

TEST_F(BitmapOpsTest, WithoutApplyToAllOnlyTheCurrentFrameAndItsMaskChange)
{
    // A masked frame: the host's run, then one on its mask. A plain frame: the host's run alone.
    for (bool withMasks : {true, false}) {
        SCOPED_TRACE(withMasks ? "masked" : "plain");
        runs = 0;
        AVXImage* image = scene.add(patternImage(3, 5, 3, withMasks));
        const auto before = withMasks ? allPixels(*image) : framePixels(*image);
        ASSERT_EQ(runOnImage(*image, new InvertOp(&runs)), 1);
        EXPECT_EQ(runs, withMasks ? 2 : 1);
        const auto after = withMasks ? allPixels(*image) : framePixels(*image);
        for (size_t i = 0; i < before.size(); ++i)
            EXPECT_EQ(after[i], i == 0 || i == 3 ? inverted(before[i]) : before[i]) << "bitmap " << i;
    }
}

TEST_F(BitmapOpsTest, CancelFailureAndLockStopWhereTheyAreWithOneMessageForTheFailure)
{
    AVXImage* image = scene.add(patternImage(4, 5, 3, true));
    image->setApplyToAll(1);
    auto before = allPixels(*image);
    // The bar is polled before and after each step: the third poll follows the second run.
    progress.cancelAtCheck(3);
    ASSERT_EQ(runOnImage(*image, new InvertOp(&runs)), 1);
    EXPECT_EQ(runs, 1 + 2);
    auto after = allPixels(*image);
    int changed = 0;
    for (size_t i = 0; i < before.size(); ++i)
        changed += after[i] != before[i];
    EXPECT_EQ(changed, 1 + 2);
    EXPECT_EQ(after[4], before[4]) << "the first frame's mask comes after the other frames";
    EXPECT_TRUE(scene.messages().empty());

    // A failed run: the frame done before keeps its result, the failed one does not.
    progress.cancelAtCheck(0);
    before = allPixels(*image);
    runs = 0;
    ASSERT_EQ(runOnImage(*image, new InvertOp(&runs, 2)), 0);
    EXPECT_EQ(scene.messages().size(), 1u);
    EXPECT_EQ(pixelsOf(image->getFrame(0)), inverted(before[0]));
    EXPECT_EQ(pixelsOf(image->getFrame(1)), before[1]);
    AfxMessageLog::instance().clear();
    runs = 0;
    ASSERT_EQ(runOnImage(*image, new InvertOp(&runs, 3, HTO_ERR_CANCELLED)), 0);
    EXPECT_TRUE(scene.messages().empty()) << "a cancel is never reported";

    // Refused before anything changes: the operation stays the caller's.
    image->setObjectFlags(kObjLocked, 1);
    InvertOp held(&runs);
    held.apply(image->getFinalHTOBmp(), nullptr, nullptr);
    const auto locked = allPixels(*image);
    EXPECT_EQ(image->onAddBitmapOp(&held), 0);
    EXPECT_EQ(allPixels(*image), locked);
}

// A filled rectangle over document rectangle box (inches).
std::unique_ptr<ARectangleShape> filledRect(const AFRect& box, ARGBColor colour)
{
    auto shape = std::make_unique<ARectangleShape>(box);
    ASolidBrush brush(colour);
    shape->setBrush(&brush);
    return shape;
}

TEST_F(BitmapOpsTest, VectorsLandInTheirPlaceAcrossTileEdgesAndInGreyBitmaps)
{
    // 1000 x 700 at 10 dpi: tiles of 512 x 512 at x 0 and 512, y 0 and 512; the last row of
    // tiles is 188 pixels high and sits at the bottom of the device.
    ABitmap bitmap;
    paintSolid(bitmap, 1000, 700, 10, 20, 30, 10.0);
    bitmap.move(3.0, 4.0);
    auto shape = filledRect(AFRect(3.0 + 50.0, 4.0 + 60.0, 3.0 + 52.0, 4.0 + 65.0), {200, 0, 0});
    AObList vectors;
    vectors.AddTail(shape.get());
    ASSERT_EQ(rasterizeVectors(&bitmap, vectors), 1);

    // Pixels 500..519 x 600..649 are red, on both sides of the tile edge at x 512; their
    // neighbours are untouched.
    for (int x : {500, 511, 512, 519})
        for (int y : {600, 625, 649})
            EXPECT_EQ(pixelAt(&bitmap, x, y), (std::vector<uint8_t>{200, 0, 0})) << x << "," << y;
    for (auto [x, y] : {std::pair{499, 610}, {520, 610}, {510, 599}, {510, 650}, {510, 60}, {10, 10}})
        EXPECT_EQ(pixelAt(&bitmap, x, y), (std::vector<uint8_t>{10, 20, 30})) << x << "," << y;

    // A grey bitmap is drawn in colour and returns to grey.
    ABitmap grey;
    ASSERT_TRUE(grey.createBitmap(40, 30, 10.0, 10.0, 8, 1, BI_GREY, 0, nullptr));
    auto white = filledRect(AFRect(1.0, 1.0, 2.0, 2.0), {255, 255, 255});
    vectors.RemoveAll();
    vectors.AddTail(white.get());
    ASSERT_EQ(rasterizeVectors(&grey, vectors), 1);
    EXPECT_EQ(std::tuple(grey.getBitsPerPixel(), grey.getFinalHTOBmp()->type(), pixelAt(&grey, 15, 15)[0],
                         pixelAt(&grey, 5, 5)[0]),
              std::tuple(8, BI_GREY, 255, 0));

    // Without a view there is nothing to draw through.
    ADocView::SetActiveView(nullptr);
    ABitmap other;
    paintSolid(other, 40, 30, 1, 2, 3, 10.0);
    EXPECT_EQ(rasterizeVectors(&other, vectors), 0);
    EXPECT_EQ(pixelAt(&other, 15, 15), (std::vector<uint8_t>{1, 2, 3}));
}

}  // namespace
