// The Create Motion View tool end to end: selected bitmaps become one 3D image in their place,
// undone and redone as one step; every way of stopping it leaves the document, the selection
// and the history as they were.
#include "MotionViewTestSupport.h"
#include "support/DiskFullScope.h"

#include "mfc/CDialog.h"

#include <gmock/gmock.h>

using namespace motiontest;
using editest::paramsOf;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Each message's first line: the tool's own words, without the reason on the line after.
std::vector<std::string> firstLines()
{
    std::vector<std::string> lines;
    for (const std::string& text : AfxMessageLog::instance().texts())
        lines.push_back(text.substr(0, text.find('\n')));
    return lines;
}

}  // namespace

TEST_F(MotionViewTest, SelectedBitmapsBecomeOneImageThatUndoAndRedoSwapAsOneStep)
{
    ABitmap* first = addBitmap(40, 30, 1, 20.0, {1, 1});
    ABitmap* second = addBitmap(40, 30, 2, 20.0, {4, 1});
    ABitmap* third = addBitmap(40, 30, 3, 20.0, {7, 1});
    ABitmap* other = addBitmap(10, 10, 9, 20.0, {0, 5});
    selection().removeSelection(other, 0);
    const std::vector<AObject*> before = selected();

    // Seeded with the first picture's width (40 pixels at 20 dpi) and the tool's settings.
    user.addDialog(kSettingsDialog,
                   DialogScript()
                       .then([](CDialog& d) {
                           EXPECT_EQ(d.control(AMotionViewOptionsDlg::kOutputWidthEdit)->text, "2");
                       })
                       .type(AMotionViewOptionsDlg::kNameEdit, "Waves")
                       .ok());
    AMotionViewCreateTool tool;
    ASSERT_EQ(tool.isValid(), 1);
    EXPECT_EQ(tool.onToolStart(), 1);
    EXPECT_TRUE(tool.hasEnded());
    EXPECT_TRUE(shownTexts().empty());

    auto* image = dynamic_cast<AVXImage*>(children().back());
    ASSERT_NE(image, nullptr);
    EXPECT_THAT(children(), ElementsAre(other, image));
    EXPECT_THAT(selected(), ElementsAre(image));
    EXPECT_EQ(image->getName(), "Waves");
    ASSERT_EQ(image->getNumberOfFrames(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(pixelsOf(image->getFrame(i)), pattern(40, 30, i + 1)) << "frame " << i;
    EXPECT_EQ(paramsOf(*image), AVXProductionParams(2.0, 600.0, 15.0, 0, 0));
    // Printed as wide as the first picture, centred on what it replaced.
    const AFRect box = image->getBoundingBox();
    EXPECT_NEAR(box.Width(), 2.0, 1e-9);
    EXPECT_NEAR(box.CenterPoint().x, 5.0, 1e-9);
    EXPECT_NEAR(box.CenterPoint().y, 1.75, 1e-9);

    AUndoList& undo = document.getUndoList();
    ASSERT_EQ(undo.undoCount(), 1);
    EXPECT_EQ(undo.getUndoLabel(), "Create Motion View...");
    ASSERT_EQ(undo.undo(), 1);
    EXPECT_THAT(children(), ElementsAre(first, second, third, other));
    EXPECT_EQ(selected(), before);
    EXPECT_EQ(pixelsOf(second), pattern(40, 30, 2));
    ASSERT_EQ(undo.redo(), 1);
    EXPECT_THAT(children(), ElementsAre(other, image));
    EXPECT_THAT(selected(), ElementsAre(image));
}

enum class StopAt {
    SettingsDialog,
    SizeQuestion,
    ResizeDialog,
    Converting,
    Resizing,
    Creating
};

class MotionViewStopTest : public MotionViewTest, public ::testing::WithParamInterface<StopAt> {};

TEST_P(MotionViewStopTest, LeavesDocumentSelectionAndHistoryAsTheyWere)
{
    const StopAt stop = GetParam();
    const bool differentSizes =
        stop == StopAt::SizeQuestion || stop == StopAt::ResizeDialog || stop == StopAt::Resizing;
    addBitmap(40, 30, 1);
    ABitmap* second = addBitmap(differentSizes ? 50 : 40, 30, 2);
    const std::vector<ARoot*> childrenBefore = children();
    const std::vector<AObject*> selectedBefore = selected();
    const char* question = "The images have different sizes (in pixels). They must be resized "
                           "to the same size.";

    std::vector<std::string> expected;
    switch (stop) {
    case StopAt::SettingsDialog:
        user.addDialog(kSettingsDialog, DialogScript().cancel());
        break;
    case StopAt::SizeQuestion:
        user.answerMessage("different sizes", IDCANCEL);
        expected = {question, kFailed};
        break;
    case StopAt::ResizeDialog:
        user.answerMessage("different sizes", IDOK);
        user.addDialog(kResizeDialog, DialogScript()
                                          .then([](CDialog& d) {  // bilinear
                                              EXPECT_EQ(d.control(AResizeOptionsDlg::kMethodCombo)->selection,
                                                        1);
                                          })
                                          .cancel());
        expected = {question, kFailed};
        break;
    case StopAt::Converting:
        progress.cancelAtCheck(1);
        break;
    case StopAt::Resizing:
        // Two polls while converting, then the first of the resize.
        user.answerMessage("different sizes", IDOK);
        user.addDialog(kResizeDialog, DialogScript().ok());
        progress.cancelAtCheck(3);
        expected = {question};
        break;
    case StopAt::Creating:
        progress.cancelAtCheck(3);
        break;
    }

    AMotionViewCreateTool tool;
    EXPECT_EQ(tool.onToolStart(), stop == StopAt::SettingsDialog ? 1 : 0);
    EXPECT_TRUE(tool.hasEnded());
    EXPECT_EQ(firstLines(), expected);
    for (const AfxShownMessage& shown : AfxMessageLog::instance().messages())
        EXPECT_EQ(shown.type, shown.text == question ? MB_OKCANCEL : MB_ICONSTOP) << shown.text;
    EXPECT_EQ(user.unusedScripts(), 0u);

    EXPECT_EQ(children(), childrenBefore);
    EXPECT_EQ(selected(), selectedBefore);
    EXPECT_EQ(document.getUndoList().undoCount(), 0);
    EXPECT_FALSE(document.isModified());
    EXPECT_EQ(pixelsOf(second), pattern(second->getWidth(), 30, 2));
    // No working copy of a package that was never placed is left behind.
    EXPECT_EQ(temp.entryCount(), 0u);
    // The proposed name is used up only once the package exists.
    EXPECT_EQ(tool.getPackageCounter(), stop == StopAt::SettingsDialog ? 2 : 1);
}

INSTANTIATE_TEST_SUITE_P(EveryStop, MotionViewStopTest,
                         ::testing::Values(StopAt::SettingsDialog, StopAt::SizeQuestion, StopAt::ResizeDialog,
                                           StopAt::Converting, StopAt::Resizing, StopAt::Creating));

TEST_F(MotionViewTest, AFailingPackageWriteIsToldAndChangesNothing)
{
    addBitmap(64, 64, 1);
    addBitmap(64, 64, 2);
    const std::vector<ARoot*> before = children();
    AMotionViewCreateTool tool;
    // A disk that fills up: no file may grow past 4 KiB, and a view needs 12 KiB.
    int result = 0;
    {
        DiskFullScope full(4096);
        ASSERT_TRUE(full.active());
        result = tool.onToolStart();
    }
    EXPECT_EQ(result, 0);
    EXPECT_THAT(firstLines(), ElementsAre(kFailed));
    EXPECT_THAT(shownTexts()[0], HasSubstr("cannot write"));
    EXPECT_EQ(children(), before);
    EXPECT_EQ(std::tuple(selected().size(), document.getUndoList().undoCount(), temp.entryCount(),
                         tool.getPackageCounter()),
              std::tuple(2u, 0, 0u, 1));
}

TEST_F(MotionViewTest, OnlyUnlockedBitmapsOfTheActiveViewQualify)
{
    AMotionViewCreateTool tool;
    ABitmap* bitmap = addBitmap(8, 8, 1);
    addBitmap<ATransparentBitmap>(8, 8, 2);
    EXPECT_EQ(tool.isValid(), 1);
    place(new AVXImage(), true);
    EXPECT_EQ(tool.isValid(), 0) << "a 3D image is no frame";

    // Locked bitmaps take no part: with nothing else selected there is nothing to make.
    selection().resetSelection(0);
    selection().addSelection(bitmap, 0, 0);
    bitmap->setObjectFlags(kObjLocked, 1);
    const std::vector<ARoot*> before = children();
    EXPECT_EQ(tool.onToolStart(), 0);
    EXPECT_THAT(shownTexts(), ElementsAre(std::string(kFailed) + "\nno unlocked bitmap is selected"));
    EXPECT_EQ(children(), before);
    EXPECT_EQ(document.getUndoList().undoCount(), 0);
}

TEST_F(MotionViewTest, UnusableSettingsAreAskedAgainAndHorizontalLensesFlipWithoutRotating)
{
    // 50 pixels at 30 dpi: shown to a ten-thousandth of an inch, not with the float's noise.
    addBitmap(50, 30, 1, 30.0);
    user.addDialog(kSettingsDialog,
                   DialogScript()
                       .then([](CDialog& d) {
                           EXPECT_EQ(d.control(AMotionViewOptionsDlg::kOutputWidthEdit)->text, "1.6667");
                       })
                       .type(AMotionViewOptionsDlg::kOutputWidthEdit, "0")
                       .ok());
    user.addDialog(kSettingsDialog,
                   DialogScript()
                       .then([](CDialog& d) {
                           EXPECT_EQ(d.control(AMotionViewOptionsDlg::kOutputWidthEdit)->text,
                                     "0");  // the user's answer, to correct
                       })
                       .type(AMotionViewOptionsDlg::kOutputWidthEdit, "1.666666")
                       .click(AMotionViewOptionsDlg::kHorizontalRadio)
                       .ok());
    AMotionViewCreateTool tool;
    ASSERT_EQ(tool.onToolStart(), 1);
    const auto shown = AfxMessageLog::instance().messages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_THAT(shown[0].text, HasSubstr("These settings cannot be used: "));
    EXPECT_EQ(shown[0].type, UINT(MB_ICONSTOP));

    ASSERT_EQ(children().size(), 1u);
    auto* image = dynamic_cast<AVXImage*>(children().back());
    ASSERT_NE(image, nullptr);
    EXPECT_NEAR(image->getBoundingBox().Width(), 1.666666, 1e-9);  // as typed, not rounded
    // What the user typed is for this image only.
    EXPECT_EQ(std::tuple(image->getName(), paramsOf(*image).m_horizontalFlip, paramsOf(*image).m_rotate,
                         image->isRotated(), tool.getPackageCounter(), tool.settings().lensOrientation),
              std::tuple("Package1", 1, 0, 1, 2, 0));
}
