// Inserting and removing frames and setting the view options of a 3D image: the frame list,
// the current frame, the undo steps in the document, and refusals that change nothing.
#include "support/FrameEditTestSupport.h"

#include "image/AUROP_InsertFrame.h"

#include "host/model/AGroup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace editest;

namespace {

ABitmap* patternFrame(int frame, int width = 6, int height = 4)
{
    auto* bitmap = new ABitmap();
    paintPattern(*bitmap, width, height, frame, 10.0);
    return bitmap;
}

class FrameEditTest : public ::testing::Test {
protected:
    Scene scene;
    AVXImage* image = scene.add(patternImage(3, 6, 4));
};

TEST_F(FrameEditTest, InsertionsAndRemovalsUndoAndRedoToIdenticalFrames)
{
    image->move(1.5, 2.0);
    const auto original = framePixels(*image);
    ABitmap* first = patternFrame(10);
    ABitmap* appended = patternFrame(11);

    // At index 0 with the current index 0 the new frame is shown; at the count it appends.
    ASSERT_EQ(image->onInsertFrame(first, 0), 1);
    EXPECT_EQ(image->getFinalHTOBmp(), first->getFinalHTOBmp());
    EXPECT_EQ(first->getMatrix(), image->getMatrix());
    ASSERT_EQ(image->onInsertFrame(appended, 4), 1);
    EXPECT_EQ(image->getFrame(4), appended);
    ASSERT_EQ(image->onDeleteFrame(2), 1);
    const auto edited = framePixels(*image);
    EXPECT_EQ(scene.undo().undoCount(), 3);

    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(scene.undo().undo(), 1);
    EXPECT_EQ(framePixels(*image), original);

    // Redo puts the very same frame objects back where they were.
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(scene.undo().redo(), 1);
    EXPECT_EQ(image->getFrame(0), first);
    EXPECT_EQ(image->getFrame(3), appended);
    EXPECT_EQ(framePixels(*image), edited);
}

TEST_F(FrameEditTest, BadInsertionsAndRemovalsChangeNothingAndTheLastFrameStays)
{
    const auto before = framePixels(*image);
    std::unique_ptr<ABitmap> frame(patternFrame(9));
    std::unique_ptr<ABitmap> wrongSize(patternFrame(9, 7, 4));
    auto* transparent = new ATransparentBitmap();
    paintPattern(*transparent, 6, 4, 9, 10.0);
    std::unique_ptr<ABitmap> wrongKind(transparent);

    for (auto [bitmap, index] : {std::pair{frame.get(), 4},
                                 {frame.get(), -1},
                                 {wrongSize.get(), 1},
                                 {wrongKind.get(), 1},
                                 {static_cast<ABitmap*>(nullptr), 1}})
        EXPECT_EQ(image->onInsertFrame(bitmap, index), 0) << index;
    EXPECT_EQ(image->onDeleteFrame(3), 0);
    EXPECT_EQ(image->onDeleteFrame(-1), 0);
    image->setObjectFlags(kObjLocked, 1);
    EXPECT_EQ(image->onInsertFrame(frame.get(), 0), 0);
    EXPECT_EQ(image->onDeleteFrame(0), 0);
    image->setObjectFlags(kObjLocked, 0);
    EXPECT_EQ(scene.undo().undoCount(), 0);

    // Removing the current last frame shows the new last; the last frame of all stays.
    image->setCurrentFrame(2);
    ASSERT_EQ(image->onDeleteFrame(2), 1);
    EXPECT_EQ(image->getFinalHTOBmp(), image->getFrame(1)->getFinalHTOBmp());
    EXPECT_EQ(image->onDeleteFrame(0), 1);
    EXPECT_EQ(image->onDeleteFrame(0), 0);
    EXPECT_EQ(image->getNumberOfFrames(), 1);
    scene.undo().undo();
    scene.undo().undo();
    EXPECT_EQ(framePixels(*image), before);
}

TEST_F(FrameEditTest, WithoutUndoRecordingChangesStillHappenAndAreReported)
{
    image->setObjectFlags(kObjRecordUndo, 0);
    auto* group = new AGroup();
    scene.database().detachChild(image);
    group->insertChild(image);
    scene.add(group);
    const int reports = scene.document().getDirtyReportCount();

    EXPECT_EQ(image->onInsertFrame(patternFrame(7), 1), 1);
    EXPECT_EQ(image->onDeleteFrame(0), 1);
    EXPECT_EQ(image->onSetAttributes(2.0, 0), 1);
    // The parent heard of both frame changes.
    EXPECT_EQ(std::tuple(image->getNumberOfFrames(), scene.undo().undoCount(),
                         scene.document().getDirtyReportCount(), group->getChildChangeCount()),
              std::tuple(3, 0, reports + 6, 2));
}

TEST_F(FrameEditTest, ViewOptionsChangeOnlyBeyondTheToleranceAndUndo)
{
    image->setDepth(1.0);
    EXPECT_EQ(image->onSetAttributes(1.000001, 1), 0);
    EXPECT_EQ(image->onSetAttributes(std::nan(""), 1), 0);
    EXPECT_EQ(image->onSetAttributes(1.001, 0), 1);
    EXPECT_TRUE(image->hasObjectFlag(kObjHidden));
    EXPECT_EQ(scene.undo().undoCount(), 1);

    scene.undo().undo();
    EXPECT_DOUBLE_EQ(image->getDepth(), 1.0);
    EXPECT_FALSE(image->hasObjectFlag(kObjHidden));
    scene.undo().redo();
    EXPECT_DOUBLE_EQ(image->getDepth(), 1.001);
    EXPECT_TRUE(image->hasObjectFlag(kObjHidden));
}

TEST_F(FrameEditTest, RemovedFramesGoWithTheLastOperationThatHoldsThem)
{
    // A removal never undone and an undone insertion both leave their frame to the history,
    // which frees it (the sanitizer builds show neither leaks nor double frees).
    ASSERT_EQ(image->onDeleteFrame(0), 1);
    ASSERT_EQ(image->onInsertFrame(patternFrame(5), 1), 1);
    ASSERT_EQ(scene.undo().undo(), 1);
    scene.undo().clear();
    ASSERT_EQ(image->getNumberOfFrames(), 2);
    std::unique_ptr<ABitmap> second(patternFrame(1));
    EXPECT_EQ(pixelsOf(image->getFrame(0)), pixelsOf(second.get()));
}

}  // namespace
