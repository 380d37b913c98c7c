// Inserting and removing frames and setting the view options of a 3D image: the frame list,
// the current frame, the undo steps in the document, and refusals that change nothing.
#include "support/FrameEditTestSupport.h"

#include "image/AUROP_InsertFrame.h"

#include "doz/ViewsPackage.h"
#include "doz/VxImage.h"

#include "host/AGroup.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <memory>
#include <unistd.h>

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
    EXPECT_EQ(image->getFrame(0), first);
    EXPECT_EQ(image->getFinalHTOBmp(), first->getFinalHTOBmp());
    EXPECT_EQ(first->getMatrix(), image->getMatrix());
    ASSERT_EQ(image->onInsertFrame(appended, 4), 1);
    EXPECT_EQ(image->getFrame(4), appended);
    ASSERT_EQ(image->onDeleteFrame(2), 1);
    ASSERT_EQ(image->getNumberOfFrames(), 4);
    const auto edited = framePixels(*image);
    EXPECT_EQ(scene.undo().undoCount(), 3);
    EXPECT_TRUE(image->isModified());

    ASSERT_EQ(scene.undo().undo(), 1);
    ASSERT_EQ(scene.undo().undo(), 1);
    ASSERT_EQ(scene.undo().undo(), 1);
    EXPECT_EQ(framePixels(*image), original);

    // Redo puts the very same frame objects back where they were.
    ASSERT_EQ(scene.undo().redo(), 1);
    ASSERT_EQ(scene.undo().redo(), 1);
    ASSERT_EQ(scene.undo().redo(), 1);
    EXPECT_EQ(image->getFrame(0), first);
    EXPECT_EQ(image->getFrame(3), appended);
    EXPECT_EQ(framePixels(*image), edited);
}

TEST_F(FrameEditTest, RemovingTheCurrentLastFrameShowsTheNewLast)
{
    image->setCurrentFrame(2);
    const ABitmap* second = image->getFrame(1);
    ASSERT_EQ(image->onDeleteFrame(2), 1);
    EXPECT_EQ(image->getCurrentFrame(), 1);
    EXPECT_EQ(image->getFinalHTOBmp(), second->getFinalHTOBmp());
}

TEST_F(FrameEditTest, BadInsertionsAndRemovalsChangeNothing)
{
    const auto before = framePixels(*image);
    std::unique_ptr<ABitmap> frame(patternFrame(9));
    std::unique_ptr<ABitmap> wrongSize(patternFrame(9, 7, 4));
    auto* transparent = new ATransparentBitmap();
    paintPattern(*transparent, 6, 4, 9, 10.0);
    std::unique_ptr<ABitmap> wrongKind(transparent);

    EXPECT_EQ(image->onInsertFrame(frame.get(), 4), 0);
    EXPECT_EQ(image->onInsertFrame(frame.get(), -1), 0);
    EXPECT_EQ(image->onInsertFrame(wrongSize.get(), 1), 0);
    EXPECT_EQ(image->onInsertFrame(wrongKind.get(), 1), 0);
    EXPECT_EQ(image->onInsertFrame(nullptr, 1), 0);
    EXPECT_EQ(image->onDeleteFrame(3), 0);
    EXPECT_EQ(image->onDeleteFrame(-1), 0);
    image->setObjectFlags(kObjLocked, 1);
    EXPECT_EQ(image->onInsertFrame(frame.get(), 0), 0);
    EXPECT_EQ(image->onDeleteFrame(0), 0);
    image->setObjectFlags(kObjLocked, 0);

    // The last frame stays, whatever is asked.
    EXPECT_EQ(image->onDeleteFrame(0), 1);
    EXPECT_EQ(image->onDeleteFrame(0), 1);
    EXPECT_EQ(image->onDeleteFrame(0), 0);
    EXPECT_EQ(image->getNumberOfFrames(), 1);
    EXPECT_NE(image->getFinalHTOBmp(), nullptr);
    scene.undo().undo();
    scene.undo().undo();
    EXPECT_EQ(framePixels(*image), before);
    EXPECT_EQ(scene.undo().undoCount(), 0);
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
    EXPECT_EQ(image->getNumberOfFrames(), 3);
    EXPECT_EQ(scene.undo().undoCount(), 0);
    EXPECT_EQ(scene.document().getDirtyReportCount(), reports + 6);
    // The parent heard of both frame changes.
    EXPECT_EQ(group->getChildChangeCount(), 2);
}

TEST_F(FrameEditTest, ViewOptionsChangeOnlyBeyondTheTolerance)
{
    image->setDepth(1.0);
    EXPECT_EQ(image->onSetAttributes(1.000001, 1), 0);
    EXPECT_EQ(scene.undo().undoCount(), 0);
    EXPECT_EQ(image->onSetAttributes(1.001, 1), 1);
    EXPECT_EQ(image->onSetAttributes(1.001, 0), 1);
    EXPECT_TRUE(image->hasObjectFlag(kObjHidden));
    EXPECT_EQ(image->onSetAttributes(std::nan(""), 1), 0);
    EXPECT_EQ(scene.undo().undoCount(), 2);

    scene.undo().undo();
    EXPECT_DOUBLE_EQ(image->getDepth(), 1.001);
    EXPECT_FALSE(image->hasObjectFlag(kObjHidden));
    scene.undo().undo();
    EXPECT_DOUBLE_EQ(image->getDepth(), 1.0);
    scene.undo().redo();
    scene.undo().redo();
    EXPECT_DOUBLE_EQ(image->getDepth(), 1.001);
    EXPECT_TRUE(image->hasObjectFlag(kObjHidden));
}

TEST(FrameEditDepthPackage, FramesOfAPackageWithDepthNeverChange)
{
    namespace fs = std::filesystem;
    static std::atomic<int> counter{0};
    const fs::path folder = fs::temp_directory_path() /
                            ("gxv_frameedit_" + std::to_string(getpid()) + "_" + std::to_string(counter++));
    fs::create_directories(folder);
    {
        vx_doz::ViewsPackage deep;
        ASSERT_EQ(deep.CreateWithDepth(folder.string(), "d", vx_doz::kFormatRGB, 6, 4, 2, 1.0, -1.0), 0);
        std::vector<uint8_t> row(18, 90);
        for (int v = 0; v < 2; ++v) {
            vx_doz::VxImage* view = deep.GetImage(v);
            for (int y = 0; y < 4; ++y)
                ASSERT_EQ(view->WriteScanline(row.data(), y), 0);
            ASSERT_EQ(view->Close(), 0);
        }
    }
    {
        AVXImage image;
        ASSERT_EQ(image.load(AFilePath((folder / "d" / "d.vxv").string()), nullptr, 0, 100), 1);
        ASSERT_EQ(image.getPackageType(), AVXImage::kPackageWithDepth);
        std::unique_ptr<ABitmap> frame(patternFrame(1));
        EXPECT_EQ(image.insertFrame(frame.get(), 0), 0);
        EXPECT_EQ(image.onInsertFrame(frame.get(), 0), 0);
        EXPECT_EQ(image.onDeleteFrame(0), 0);
        EXPECT_EQ(image.getNumberOfFrames(), 2);
    }
    fs::remove_all(folder);
}

TEST(FrameEditOperation, RemovedFramesGoWithTheLastOperationThatHoldsThem)
{
    // A removal that is never undone leaves the frame with the history, which frees it; an
    // undone insertion likewise. Running under the sanitizers shows neither leaks nor double
    // frees, and the image keeps the frames that are in it.
    Scene scene;
    AVXImage* image = scene.add(patternImage(2, 6, 4));
    ASSERT_EQ(image->onDeleteFrame(0), 1);
    ASSERT_EQ(image->onInsertFrame(patternFrame(5), 1), 1);
    ASSERT_EQ(scene.undo().undo(), 1);
    scene.undo().clear();
    EXPECT_EQ(image->getNumberOfFrames(), 1);
    EXPECT_EQ(pixelsOf(image->getFrame(0)), [] {
        ABitmap expected;
        paintPattern(expected, 6, 4, 1, 10.0);
        return pixelsOf(&expected);
    }());
}

}  // namespace
