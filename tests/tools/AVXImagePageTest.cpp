// The 3D image page: the frames it lists and hands to the image, and "Interlace Settings..." as
// one undoable change that writes the interlaced TIFF.
#include "support/EditToolTest.h"
#include "support/VxDocumentTestSupport.h"

#include "host/progress/AProgressSink.h"
#include "support/RecordingProgress.h"

#include "mfc/CDialog.h"

#include <gmock/gmock.h>

#include <fstream>

#include "support/TiffFile.h"
#include "ui/ABlendOptionsDlg.h"
#include "ui/AVXOutputSettingsDlg.h"

using namespace editest;
using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

namespace {

namespace fs = std::filesystem;
using Page = AVXImagePage;

using Dlg = AVXOutputSettingsDlg;

class ImagePageTest : public EditToolTest {
protected:
    // Puts image into the document, selects it and starts the tool with its page on it.
    AVXImage* edit(AVXImage* image)
    {
        EditToolTest::edit(image);
        page().OnInitDialog();
        return image;
    }
    std::vector<std::string> frameList() { return page().control(Page::kFrameList)->entries; }
};

}  // namespace

TEST_F(ImagePageTest, ListsTheFramesAndHandsTheChoiceToTheImage)
{
    AVXImage* image = edit(patternImage(3, 6, 4));
    EXPECT_THAT(frameList(), ElementsAre("1", "2", "3"));

    // Choosing an entry shows that frame; the check box reaches the image with the next choice.
    ASSERT_TRUE(page().userSelectFrame(1));
    EXPECT_EQ(image->getCurrentFrame(), 1);
    EXPECT_EQ(image->getFinalHTOBmp(), image->getFrame(1)->getFinalHTOBmp());
    ASSERT_TRUE(page().userCheckApplyToAll(true));
    ASSERT_TRUE(page().userSelectFrame(2));
    EXPECT_TRUE(image->isApplyToAll());
    EXPECT_FALSE(page().userSelectFrame(3));
    EXPECT_EQ(image->getCurrentFrame(), 2);

    // The frames the tool adds show in the list at once.
    user.addDialog(ABlendOptionsDlg::IDD,
                   DialogScript().type(ABlendOptionsDlg::kFramesToInsertEdit, "1").ok());
    ASSERT_TRUE(page().userClick(Page::kBlendButton));
    EXPECT_THAT(frameList(), ElementsAre("1", "2", "3", "4", "5"));

    // The slider shows the tool's rate in tenths.
    tool->setPreviewRate(2.5);
    page().OnInitDialog();
    EXPECT_EQ(page().control(Page::kSpeedSlider)->position, 25);
}

TEST_F(ImagePageTest, InterlaceSettingsAreOneUndoableChangeAndWriteTheTiff)
{
    const std::string vxv = temp.str("Poster/Poster.vxv");
    fs::create_directories(temp.path() / "Poster");
    AVXImage* image = edit(vxdoc::savedImage(vxv, 3, 60, 20));
    image->setProductionParams(AVXProductionParams(2.0, 200.0, 30.0));
    const AVXProductionParams before = paramsOf(*image);
    const std::string tiff = temp.str("Poster/Poster.tif");

    // The dialog shows the image's settings; one inch at 300 DPI, 20 LPI, lenses horizontal.
    user.addDialog(Dlg::IDD, DialogScript()
                                 .then([&](CDialog& d) {
                                     auto& dlg = static_cast<AVXOutputSettingsDlg&>(d);
                                     EXPECT_EQ(std::tuple(dlg.m_outputWidth, dlg.m_exactLpi,
                                                          dlg.m_printerResolution, dlg.m_tiffPath),
                                               std::tuple(2.0, 30.0, 200.0, tiff));
                                     EXPECT_DOUBLE_EQ(dlg.m_aspectRatio, 20.0 / 60.0);
                                 })
                                 .type(Dlg::kOutputWidthEdit, "1")
                                 .type(Dlg::kExactLpiEdit, "20")
                                 .type(Dlg::kResolutionEdit, "300")
                                 .focus(Dlg::kExactLpiEdit)
                                 .click(Dlg::kHorizontalRadio)
                                 .check(Dlg::kSaveToTiffCheck, true)
                                 .ok());
    ASSERT_TRUE(page().userClick(Page::kInterlaceSettingsButton));
    EXPECT_THAT(scene.messages(), IsEmpty());
    const AVXProductionParams chosen = paramsOf(*image);
    EXPECT_EQ(chosen, AVXProductionParams(1.0, 300.0, 20.0, 0, 1));
    EXPECT_EQ(std::tuple(readTiff(tiff).width, readTiff(tiff).height), std::tuple(300, 100));
    EXPECT_EQ(undo().undoCount(), 1);
    ASSERT_EQ(undo().undo(), 1);
    EXPECT_EQ(paramsOf(*image), before);
    ASSERT_EQ(undo().redo(), 1);
    EXPECT_EQ(paramsOf(*image), chosen);

    // Cancel changes nothing and writes nothing; the TIFF check keeps its last state.
    fs::remove(tiff);
    user.addDialog(Dlg::IDD, DialogScript()
                                 .then([](CDialog& d) {
                                     EXPECT_EQ(d.control(Dlg::kSaveToTiffCheck)->check, BST_CHECKED);
                                 })
                                 .type(Dlg::kOutputWidthEdit, "3")
                                 .cancel());
    ASSERT_TRUE(page().userClick(Page::kInterlaceSettingsButton));
    EXPECT_EQ(paramsOf(*image), chosen);
    EXPECT_FALSE(fs::exists(tiff));
    EXPECT_EQ(undo().undoCount(), 1);
    EXPECT_THAT(user.refusedActions(), IsEmpty());
}

TEST_F(ImagePageTest, APrinterProfileChosenInTheDialogMakesACmykPrintWithItEmbedded)
{
    AVXImage* image = edit(patternImage(2, 40, 20));
    const std::string press = "/usr/share/color/icc/ghostscript/ps_cmyk.icc";
    const std::string tiff = temp.str("press.tif");
    // A file that is no profile is refused before anything is taken.
    const std::string notAProfile = temp.str("not.icc");
    std::ofstream(notAProfile) << "no profile";
    user.addDialog(Dlg::IDD, DialogScript().type(Dlg::kProfilePathEdit, notAProfile).ok());
    user.addDialog(Dlg::IDD, DialogScript()
                                 .type(Dlg::kOutputWidthEdit, "1")
                                 .type(Dlg::kProfilePathEdit, press)
                                 .select(Dlg::kIntentCombo, 1)
                                 .check(Dlg::kSaveToTiffCheck, true)
                                 .type(Dlg::kTiffPathEdit, tiff)
                                 .ok());
    ASSERT_TRUE(page().userClick(Page::kInterlaceSettingsButton));
    ASSERT_EQ(scene.messages().size(), 1u);
    EXPECT_THAT(scene.messages()[0], StartsWith("These settings cannot be used: "));
    EXPECT_EQ(std::tuple(paramsOf(*image).m_outputProfile.str(), paramsOf(*image).m_renderingIntent),
              std::tuple(press, 1));
    const TiffFile print = readTiff(tiff);
    EXPECT_EQ(std::tuple(print.photometric, print.samples),
              std::tuple(uint16_t(PHOTOMETRIC_SEPARATED), uint16_t(4)));
}

TEST_F(ImagePageTest, AFailedInterlaceIsToldAndUnusableSettingsAreNotTaken)
{
    AVXImage* image = edit(patternImage(2, 40, 20));
    const AVXProductionParams before = paramsOf(*image);

    // A pitch finer than the printer cannot be printed: the user is told why and asked again;
    // nothing is taken and no TIFF is written.
    const std::string tiff = temp.str("print.tif");
    user.addDialog(Dlg::IDD, DialogScript()
                                 .type(Dlg::kExactLpiEdit, "500")
                                 .type(Dlg::kResolutionEdit, "300")
                                 .check(Dlg::kSaveToTiffCheck, true)
                                 .type(Dlg::kTiffPathEdit, tiff)
                                 .ok());
    user.addDialog(Dlg::IDD,
                   DialogScript()
                       .then([](CDialog& d) { EXPECT_EQ(d.control(Dlg::kExactLpiEdit)->text, "500"); })
                       .cancel());
    ASSERT_TRUE(page().userClick(Page::kInterlaceSettingsButton));
    ASSERT_EQ(AfxMessageLog::instance().messages().size(), 1u);
    EXPECT_THAT(scene.messages()[0], StartsWith("These settings cannot be used: "));
    EXPECT_EQ(AfxMessageLog::instance().messages()[0].type, UINT(MB_ICONSTOP));
    EXPECT_EQ(paramsOf(*image), before);
    EXPECT_FALSE(fs::exists(tiff));
    EXPECT_EQ(undo().undoCount(), 0);

    // A TIFF that cannot be written: told, and the new settings stay as one change.
    AfxMessageLog::instance().clear();
    user.addDialog(Dlg::IDD, DialogScript()
                                 .type(Dlg::kExactLpiEdit, "25")
                                 .type(Dlg::kTiffPathEdit, temp.str("missing/print.tif"))
                                 .ok());
    ASSERT_TRUE(page().userClick(Page::kInterlaceSettingsButton));
    EXPECT_THAT(scene.messages(), ElementsAre(AllOf(StartsWith("Failed to interlace views package\n"),
                                                    HasSubstr("does not exist"))));
    EXPECT_DOUBLE_EQ(paramsOf(*image).m_lpi, 25.0);
    EXPECT_EQ(undo().getUndoLabel(), "Change");
    ASSERT_EQ(undo().undo(), 1);
    EXPECT_EQ(paramsOf(*image), before);
    EXPECT_FALSE(fs::exists(temp.path() / "missing"));

    // Stopped by the user: not a failure to tell, and no TIFF is left behind.
    AfxMessageLog::instance().clear();
    ARecordingProgress progress;
    AScopedProgressSink sink(&progress);
    progress.cancelAtCheck(1);
    user.addDialog(Dlg::IDD,
                   DialogScript().type(Dlg::kOutputWidthEdit, "1").type(Dlg::kTiffPathEdit, tiff).ok());
    ASSERT_TRUE(page().userClick(Page::kInterlaceSettingsButton));
    EXPECT_THAT(scene.messages(), IsEmpty());
    EXPECT_GE(progress.checkCount(), 1);  // the interlace did start
    EXPECT_DOUBLE_EQ(paramsOf(*image).m_width, 1.0);
    EXPECT_FALSE(fs::exists(tiff));
}
