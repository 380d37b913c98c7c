// The 3D image edit tool on a document with a view: separator, repeated and blended frames
// checked on pixels and marks, "Remove All", undo/redo to identical frames, cancels that change
// nothing, the preview on the host's tool timer, and vectors burnt into one frame or all.
#include "support/EditToolTest.h"

#include "tools/AVXFrameMarks.h"

#include "host/progress/AProgressSink.h"
#include "support/RecordingProgress.h"
#include "host/model/ARectangleShape.h"
#include "host/model/ASolidBrush.h"

#include "mfc/CDialog.h"
#include "ui/ABlendOptionsDlg.h"
#include "ui/AInsertFramesDlg.h"

#include <gmock/gmock.h>

using namespace editest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

using Pixels = std::vector<uint8_t>;
using FramePixels = std::vector<Pixels>;

using Sep = AInsertFramesDlg;
using Blend = ABlendOptionsDlg;
using Place = AFramePlacementDlg;

// Everything that tells frames apart: pixels, masks and insertion marks, in order.
struct Frames {
    // One byte vector per frame, as pixelsOf returns it.
    FramePixels pixels;
    FramePixels masks;
    // The insertion mark of each frame. The tests show 0 for an original frame, 1 for a blended
    // frame and 2 for a separator or repeated frame.
    std::vector<int> marks;
    // The defaulted equality compares pixels, masks and marks, each in frame order.
    bool operator==(const Frames&) const = default;
};

// The snapshot is copied frame by frame in index order, so it stays valid after the image is
// changed, undone or redone.
Frames snapshot(const AVXImage& image)
{
    Frames frames;
    for (int i = 0; i < image.getNumberOfFrames(); ++i) {
        frames.pixels.push_back(pixelsOf(image.getFrame(i)));
        frames.masks.push_back(pixelsOf(maskOf(image.getFrame(i))));
        frames.marks.push_back(getFrameMark(image.getFrame(i)));
    }
    return frames;
}

// The RGB triple is repeated width × height times, so a 6×4 frame gives 72 bytes.
Pixels solid(int width, int height, uint8_t r, uint8_t g, uint8_t b)
{
    Pixels pixels;
    for (int i = 0; i < width * height; ++i)
        pixels.insert(pixels.end(), {r, g, b});
    return pixels;
}

// The bytes of the frame blended between a and b at j / (count + 1), truncated.
Pixels mix(const Pixels& a, const Pixels& b, int j, int count)
{
    Pixels out(a.size());
    for (size_t i = 0; i < a.size(); ++i)
        out[i] = uint8_t((a[i] * (count + 1 - j) + b[i] * j) / (count + 1));
    return out;
}

class ImageEditToolTest : public EditToolTest {
protected:
    // Undo and redo of the last step give exactly the frames before and after it.
    void expectUndoRedo(const AVXImage& image, const Frames& before, const Frames& after)
    {
        // ASSERT inside this void helper only returns from the helper; the calling test goes on.
        ASSERT_EQ(undo().undo(), 1);
        EXPECT_EQ(snapshot(image), before);
        ASSERT_EQ(undo().redo(), 1);
        EXPECT_EQ(snapshot(image), after);
    }
};

}  // namespace

TEST_F(ImageEditToolTest, SeparatorsAndRepeatsBetweenAllFramesAreMarkedAndRemovedAgain)
{
    // Four frames of 6×4.
    AVXImage* image = edit(patternImage(4, 6, 4));
    // With apply to all, the dialog offers "Between all frames" preselected.
    image->setApplyToAll(1);
    const Frames original = snapshot(*image);

    // Apply to all offers "Between all frames"; ratio 2:1 in red.
    user.addDialog(Sep::IDD, DialogScript()
                                 .then([](CDialog& d) {
                                     EXPECT_EQ(d.control(Place::kBetweenAllFramesRadio)->check, BST_CHECKED);
                                 })
                                 .type(Sep::kRatioFramesEdit, "2")
                                 .type(Sep::kRatioSeparatorsEdit, "1")
                                 .type(Sep::kRedEdit, "255")
                                 .type(Sep::kGreenEdit, "0")
                                 .type(Sep::kBlueEdit, "0")
                                 .ok());
    ASSERT_EQ(tool->insertSeparatorFrames(), 1);
    const Frames inserted = snapshot(*image);
    FramePixels expected;
    for (const Pixels& frame : original.pixels)
        expected.insert(expected.end(), {frame, frame, solid(6, 4, 255, 0, 0)});
    EXPECT_EQ(inserted.pixels, expected);
    // The repeated copy is marked 2 as well as the separator. That is why "Remove All" takes both
    // of them out.
    EXPECT_THAT(inserted.marks, ElementsAre(0, 2, 2, 0, 2, 2, 0, 2, 2, 0, 2, 2));
    // The last frame, a separator, takes the resolution of the frames around it.
    EXPECT_DOUBLE_EQ(image->getFrame(11)->getXDPI(), image->getFrame(0)->getXDPI());
    EXPECT_EQ(undo().getUndoLabel(), "Insert Frames to");
    expectUndoRedo(*image, original, inserted);

    // "Remove All" takes out exactly the marked frames, as one step.
    user.addDialog(Sep::IDD, DialogScript().click(Place::kRemoveAll));
    ASSERT_EQ(tool->insertSeparatorFrames(), 1);
    EXPECT_EQ(snapshot(*image), original);
    // The removal is a second undo step, not the undo of the first.
    EXPECT_EQ(undo().undoCount(), 2);
    EXPECT_EQ(undo().getUndoLabel(), "Remove Frames from");
    expectUndoRedo(*image, inserted, original);
    EXPECT_THAT(scene.messages(), IsEmpty());
}

TEST_F(ImageEditToolTest, AfterOneFrameOnlySeparatorsGoInAndACancelKeepsTheLastEntries)
{
    AVXImage* image = edit(patternImage(4, 5, 3));
    // Frame 3 is the last of four, so the dialog preselects list entry 2, the frame before it.
    image->setCurrentFrame(3);
    const Frames original = snapshot(*image);
    const FramePixels& o = original.pixels;

    // On the last frame the one before it is offered; the ratio does not count after one frame.
    user.addColor(RGB(10, 200, 30));
    // The script switches to "between all", types 3:2, then switches back to "after frame" with
    // entry 1. Only the separator count of 2 is applied, after frame 1, and no frame is repeated.
    user.addDialog(Sep::IDD,
                   DialogScript()
                       .then([](CDialog& d) { EXPECT_EQ(d.control(Place::kFrameList)->selection, 2); })
                       .click(Place::kBetweenAllFramesRadio)
                       .type(Sep::kRatioFramesEdit, "3")
                       .type(Sep::kRatioSeparatorsEdit, "2")
                       .click(Place::kAfterFrameRadio)
                       .select(Place::kFrameList, 1)
                       .click(Sep::kSelectColorButton)
                       .ok());
    ASSERT_EQ(tool->insertSeparatorFrames(), 1);
    const Frames inserted = snapshot(*image);
    const Pixels green = solid(5, 3, 10, 200, 30);
    EXPECT_EQ(inserted.pixels, (FramePixels{o[0], o[1], green, green, o[2], o[3]}));
    EXPECT_THAT(inserted.marks, ElementsAre(0, 0, 2, 2, 0, 0));
    expectUndoRedo(*image, original, inserted);

    // The next use offers this one's colour; cancel changes nothing, nor keeps what was typed.
    user.addDialog(Sep::IDD, DialogScript()
                                 .then([](CDialog& d) { EXPECT_EQ(d.control(Sep::kGreenEdit)->text, "200"); })
                                 .type(Sep::kRedEdit, "99")
                                 .cancel());
    // The call returns 1 even though it was cancelled. The dialog keeps the red of 10 from the
    // last use, not the 99 typed before cancelling.
    EXPECT_EQ(tool->insertSeparatorFrames(), 1);
    EXPECT_EQ(snapshot(*image), inserted);
    EXPECT_EQ(undo().undoCount(), 1);
    EXPECT_EQ(tool->insertFramesDialog().m_red, 10);
}

TEST_F(ImageEditToolTest, BlendedFramesHoldTheMixOfTheirNeighboursAndEachRemoveAllItsOwnKind)
{
    // Three frames of 7×5.
    AVXImage* image = edit(patternImage(3, 7, 5));
    image->setApplyToAll(1);
    const Frames original = snapshot(*image);
    const FramePixels& o = original.pixels;

    user.addDialog(Blend::IDD, DialogScript().type(Blend::kFramesToInsertEdit, "2").ok());
    ASSERT_EQ(tool->insertBlendedFrames(), 1);
    const Frames blended = snapshot(*image);
    // Two blended frames between each neighbouring pair, at 1/3 and 2/3 of the way, each marked 1.
    EXPECT_EQ(blended.pixels, (FramePixels{o[0], mix(o[0], o[1], 1, 2), mix(o[0], o[1], 2, 2), o[1],
                                           mix(o[1], o[2], 1, 2), mix(o[1], o[2], 2, 2), o[2]}));
    EXPECT_THAT(blended.marks, ElementsAre(0, 1, 1, 0, 1, 1, 0));
    expectUndoRedo(*image, original, blended);

    // A separator after the first frame; then each "Remove All" takes out its own kind only.
    image->setApplyToAll(0);
    image->setCurrentFrame(0);
    user.addDialog(Sep::IDD, DialogScript().type(Sep::kRedEdit, "0").ok());
    ASSERT_EQ(tool->insertSeparatorFrames(), 1);
    EXPECT_THAT(snapshot(*image).marks, ElementsAre(0, 2, 1, 1, 0, 1, 1, 0));
    user.addDialog(Blend::IDD, DialogScript().click(Place::kRemoveAll));
    ASSERT_EQ(tool->insertBlendedFrames(), 1);
    const Frames withSeparator = snapshot(*image);
    // Blend's "Remove All" drops the four frames marked 1 and keeps the separator, so index 2 is
    // original frame 1 again.
    EXPECT_THAT(withSeparator.marks, ElementsAre(0, 2, 0, 0));
    EXPECT_EQ(withSeparator.pixels[2], o[1]);
    user.addDialog(Sep::IDD, DialogScript().click(Place::kRemoveAll));
    ASSERT_EQ(tool->insertSeparatorFrames(), 1);
    EXPECT_EQ(snapshot(*image), original);
    EXPECT_THAT(scene.messages(), IsEmpty());
}

TEST_F(ImageEditToolTest, MaskedFramesBlendTheirMasksAndSeparatorsShowWhole)
{
    // Masks of 100, 140 and 180.
    AVXImage* image = edit(patternImage(3, 4, 4, true));
    const Frames original = snapshot(*image);

    // List entry 1 blends after frame 1, so one frame goes in at index 2, between frames 1 and 2.
    user.addDialog(Blend::IDD,
                   DialogScript().select(Place::kFrameList, 1).type(Blend::kFramesToInsertEdit, "1").ok());
    ASSERT_EQ(tool->insertBlendedFrames(), 1);
    const ABitmap* between = image->getFrame(2);
    ASSERT_NE(maskOf(between), nullptr);
    EXPECT_EQ(pixelsOf(between), mix(original.pixels[1], original.pixels[2], 1, 1));
    // Masks are blended like pixels: (140 + 180) / 2 = 160, over 4×4 = 16 bytes.
    EXPECT_EQ(pixelsOf(maskOf(between)), Pixels(16, 160));

    user.addDialog(Sep::IDD, DialogScript().select(Place::kFrameList, 0).type(Sep::kBlueEdit, "255").ok());
    ASSERT_EQ(tool->insertSeparatorFrames(), 1);
    const ABitmap* separator = image->getFrame(1);
    EXPECT_EQ(pixelsOf(separator), solid(4, 4, 0, 0, 255));
    ASSERT_NE(maskOf(separator), nullptr);
    // A separator's mask is fully opaque, 255, whatever the masks of its neighbours.
    EXPECT_EQ(pixelsOf(maskOf(separator)), Pixels(16, 255));

    ASSERT_EQ(undo().undo(), 1);
    ASSERT_EQ(undo().undo(), 1);
    EXPECT_EQ(snapshot(*image), original);
}

TEST_F(ImageEditToolTest, ACancelledProgressLeavesTheImageAsItWas)
{
    AVXImage* image = edit(patternImage(3, 6, 4));
    image->setApplyToAll(1);
    const Frames original = snapshot(*image);
    ARecordingProgress progress;
    AScopedProgressSink sink(&progress);
    // Cancelling at the third progress check stops both operations. Each returns 0 and adds no
    // undo step.
    progress.cancelAtCheck(3);

    user.addDialog(Sep::IDD,
                   DialogScript().type(Sep::kRatioFramesEdit, "1").type(Sep::kRatioSeparatorsEdit, "2").ok());
    EXPECT_EQ(tool->insertSeparatorFrames(), 0);
    EXPECT_EQ(snapshot(*image), original);
    user.addDialog(Blend::IDD, DialogScript().type(Blend::kFramesToInsertEdit, "3").ok());
    EXPECT_EQ(tool->insertBlendedFrames(), 0);
    EXPECT_EQ(snapshot(*image), original);
    EXPECT_EQ(undo().undoCount(), 0);
    EXPECT_THAT(scene.messages(), IsEmpty());
}

TEST_F(ImageEditToolTest, ThePreviewStepsThroughTheFramesAtTheSlidersRate)
{
    AVXImage* image = edit(patternImage(3, 4, 3));
    // The page is set up before the preview starts, so that its frame list can follow the preview.
    page().OnInitDialog();
    ASSERT_EQ(tool->startPreview(), 1);

    // Ticks the engine on by ms and tells the frame shown.
    auto frameAfter = [&](unsigned ms) { return engine.tick(ms), image->getCurrentFrame(); };
    // 5 frames a second: a frame every 200 ms, after the last the first again.
    EXPECT_EQ(frameAfter(199), 0);
    EXPECT_EQ(frameAfter(1), 1);
    EXPECT_EQ(page().control(AVXImagePage::kFrameList)->selection, 1);
    EXPECT_EQ(frameAfter(400), 0);

    // The slider at 25 is 2.5 frames a second, taken at once by the running preview.
    ASSERT_TRUE(page().userMoveSlider(25));
    // 1000 ms / 2.5 gives 400 ms for timer 0.
    EXPECT_EQ(tool->getTimerInterval(0), 400u);
    EXPECT_EQ(frameAfter(399), 0);
    EXPECT_EQ(frameAfter(1), 1);

    ASSERT_EQ(tool->stopPreview(), 1);
    // After stopping, even 1000 ms leaves frame 1 shown.
    EXPECT_EQ(frameAfter(1000), 1);

    // A preview left running after the tool ends touches nothing.
    tool->startPreview();
    engine.endCurrentTool();
    // The timers are fired directly after the tool has ended, and the frame stays where it was.
    tool->advanceTimers(1000);
    EXPECT_EQ(image->getCurrentFrame(), 1);
}

TEST_F(ImageEditToolTest, WithoutAnUnlockedTargetOfSeveralFramesNothingChanges)
{
    AVXImage* image = edit(patternImage(1, 4, 3));
    const Frames original = snapshot(*image);
    // One frame: nothing to blend, nothing to insert after.
    user.addDialog(Blend::IDD, DialogScript().ok());
    // With a single frame both calls return 1 but change nothing and add no undo step.
    EXPECT_EQ(tool->insertBlendedFrames(), 1);
    user.addDialog(Sep::IDD, DialogScript().ok());
    EXPECT_EQ(tool->insertSeparatorFrames(), 1);
    EXPECT_EQ(snapshot(*image), original);
    EXPECT_EQ(undo().undoCount(), 0);

    image->setObjectFlags(kObjLocked, 1);
    // A locked image returns 0 and shows kLockedMessage without opening a dialog.
    EXPECT_EQ(tool->insertSeparatorFrames(), 0);
    EXPECT_THAT(scene.messages(), ElementsAre(AVXImageEditTool::kLockedMessage));

    // Anything besides the image in the selection: no target, nothing asked.
    auto* other = scene.add(new ARectangleShape(AFRect(0, 0, 1, 1)));
    // A rectangle added to the selection leaves the tool with no target image.
    scene.view().getSelection()->addSelection(other, 0, 0);
    tool->onSelectionChange();
    EXPECT_EQ(tool->getTargetImage(), nullptr);
    EXPECT_EQ(std::tuple(tool->insertBlendedFrames(), tool->removeMarkedFrames(1), tool->addVectors()),
              std::tuple(0, 0, 0));
    // Only the two dialog rounds from the single-frame section ran, so the last three calls asked
    // nothing.
    EXPECT_EQ(user.dialogRounds().size(), 2u);
    EXPECT_EQ(snapshot(*image), original);
}

TEST_F(ImageEditToolTest, VectorsAboveTheImageAreBurntIntoTheCurrentFrameInTwoSteps)
{
    // Added before the edited image, so it lies below it.
    AVXImage* below = scene.add(patternImage(1, 40, 30));
    AVXImage* image = edit(patternImage(3, 40, 30));
    image->setCurrentFrame(1);
    const Frames original = snapshot(*image);
    auto* shape = scene.add(
        new ARectangleShape(image->getFrame(0)->getPixelToDocument().transform(AFRect(10, 5, 20, 15))));
    ASolidBrush brush(ARGBColor{0, 250, 0});
    shape->setBrush(&brush);
    const Pixels green{0, 250, 0};

    ASSERT_EQ(tool->addVectors(), 1);
    const ABitmap* current = image->getFrame(1);
    // The covered pixels run from 10..19 by 5..14. The right and bottom edges at 20 and 15 are
    // left unpainted.
    EXPECT_EQ(std::tuple(pixelAt(current, 10, 5), pixelAt(current, 19, 14)), std::tuple(green, green));
    EXPECT_NE(pixelAt(current, 20, 15), green);
    // Only current frame 1 is painted; frames 0 and 2 keep their bytes.
    EXPECT_EQ(std::pair(pixelsOf(image->getFrame(0)), pixelsOf(image->getFrame(2))),
              std::pair(original.pixels[0], original.pixels[2]));
    // The image below is not part of what lies over the image.
    EXPECT_GE(scene.database().getChildren().Find(below), 0);
    // The shape that was burnt in is taken out of the document, while the image below stays.
    EXPECT_EQ(scene.database().getChildren().Find(shape), -1);
    const Frames burnt = snapshot(*image);

    // Two steps: the shape comes back, then the frame; redo burns it in again.
    ASSERT_EQ(undo().undo(), 1);
    EXPECT_GE(scene.database().getChildren().Find(shape), 0);
    ASSERT_EQ(undo().undo(), 1);
    EXPECT_EQ(snapshot(*image), original);
    EXPECT_EQ(undo().getRedoLabel(), "Add Vectors to");
    ASSERT_EQ(undo().redo(), 1);
    ASSERT_EQ(undo().redo(), 1);
    EXPECT_EQ(snapshot(*image), burnt);
    EXPECT_EQ(scene.database().getChildren().Find(shape), -1);
}

TEST_F(ImageEditToolTest, WithApplyToAllThePagesAddVectorsReachesEveryFrameAndMask)
{
    // Masks of 100, 140 and 180; a white shape over pixels 4..11 x 2..7.
    AVXImage* image = edit(patternImage(3, 16, 10, true));
    image->setApplyToAll(1);
    const Frames original = snapshot(*image);
    auto* shape = scene.add(
        new ARectangleShape(image->getFrame(0)->getPixelToDocument().transform(AFRect(4, 2, 12, 8))));
    ASolidBrush brush(ARGBColor{255, 255, 255});
    shape->setBrush(&brush);

    page().OnInitDialog();
    ASSERT_TRUE(page().userClick(AVXImagePage::kAddVectorsButton));
    for (int f = 0; f < 3; ++f) {
        SCOPED_TRACE(f);
        const ABitmap* frame = image->getFrame(f);
        // Outside the shape, the pixel at 12,8 keeps the pattern's own bytes for the frame.
        const Pixels white(3, 255),
            outside{patternByte(f, 8, 12, 0), patternByte(f, 8, 12, 1), patternByte(f, 8, 12, 2)};
        EXPECT_EQ(std::tuple(pixelAt(frame, 4, 2), pixelAt(frame, 11, 7), pixelAt(frame, 12, 8)),
                  std::tuple(white, white, outside));
        const ABitmap* mask = maskOf(frame);
        // Under the shape the mask becomes 255. Elsewhere it keeps 100 + 40 × f, that is 100, 140
        // and 180.
        const Pixels covered{255}, kept{uint8_t(100 + 40 * f)};
        EXPECT_EQ(
            std::tuple(pixelAt(mask, 4, 2), pixelAt(mask, 11, 7), pixelAt(mask, 12, 8), pixelAt(mask, 3, 2)),
            std::tuple(covered, covered, kept, kept));
    }
    EXPECT_THAT(scene.messages(), IsEmpty());
    // The same two undo steps as in the single-frame case bring back every frame and mask.
    ASSERT_EQ(undo().undo(), 1);
    ASSERT_EQ(undo().undo(), 1);
    EXPECT_EQ(snapshot(*image), original);
}
