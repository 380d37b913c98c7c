// The interlace and pitch test settings dialogs: derived texts, the printer resolution carried
// over to the TIFF resolution, the OK rules and the file pickers they open.
#include "ui/AVXOutputSettingsDlg.h"
#include "ui/AVXPitchTestDlg.h"

#include "host/core/AUnits.h"
#include "mfc/AfxMessageLog.h"
#include "mfc/CScriptedResponder.h"

#include <gmock/gmock.h>

#include <cmath>

namespace {

// Each test starts with an empty message log. The scripted user answers every dialog for the whole
// test through the scope member. That member is declared after the user, so it is built after it
// and torn down before it.
class SettingsDialogsTest : public ::testing::Test {
protected:
    void SetUp() override { AfxMessageLog::instance().clear(); }

    CScriptedResponder user;
    AfxResponderScope scope{user};
};

// A control counts as enabled only if the dialog has a control with that ID; a missing ID gives
// false instead of dereferencing a null control.
const auto enabled = [](const CDialog& d, int id) -> bool { return d.control(id) && d.control(id)->enabled; };

// A 1000 x 500 pixel image printed 10 inches wide at 100 DPI.
void seed(AVXOutputSettingsDlg& dlg)
{
    // The height shown is width times this ratio: 10 * 0.5 gives the "5" the first test expects on
    // opening.
    dlg.m_aspectRatio = 0.5;
    dlg.m_outputWidth = 10;
    dlg.m_printerResolution = 100;
    dlg.m_tiffResolution = 100;
    dlg.m_exactLpi = 60;
    // Starts vertical so that the click on 1027 in the first test can be seen turning it
    // horizontal.
    dlg.m_orientation = AVXOutputSettingsDlg::kVertical;
    // A path is set, yet the first test expects the TIFF controls disabled on opening, so a path
    // alone does not turn on TIFF output.
    dlg.m_tiffPath = "output.tif";
}

}  // namespace

// sizeText is checked first as a static function with no dialog. Then the scripted user edits the
// width and the printer field, and the height and size texts are checked after each edit, before
// OK is pressed.
TEST_F(SettingsDialogsTest, InterlaceSettingsShowHeightAndSizes)
{
    // 40.5 * 40.5 * 3,000,000 bytes and 4,164,922,800 bytes: past the limit, below 4 GiB.
    EXPECT_EQ(AVXOutputSettingsDlg::sizeText(0.5, 10, 100, 0.5), AUnits::byteToStr(1890000).str())
        << "bars count";
    // At 920 DPI over 40 inches the size passes the limit and shows "> 4 GB", while 900 DPI still
    // gives a byte count.
    EXPECT_EQ(AVXOutputSettingsDlg::sizeText(1, 40, 920), "> 4 GB");
    EXPECT_EQ(AVXOutputSettingsDlg::sizeText(1, 40, 900), AUnits::byteToStr(3985807500u).str());
    // A NaN resolution gives no size and is shown as over the limit rather than as a number.
    EXPECT_EQ(AVXOutputSettingsDlg::sizeText(1, 10, std::nan("")), "> 4 GB");

    AVXOutputSettingsDlg dlg;
    seed(dlg);
    user.addDialog("Interlace Settings",
                   DialogScript()
                       .then([](CDialog& d) {
                           // Derived texts as the dialog opens on the seeded values, before any
                           // typing.
                           EXPECT_EQ(d.control(1160)->text, "5");
                           EXPECT_EQ(d.control(1017)->text, AUnits::byteToStr(1732500).str());
                           for (int id : {1051, 1052, 1031, 1001})
                               EXPECT_FALSE(enabled(d, id)) << id;  // no TIFF asked for
                       })
                       .type(1159, "1.66667")  // the height to a ten-thousandth of an inch
                       .then([](CDialog& d) { EXPECT_EQ(d.control(1160)->text, "0.8333"); })
                       .type(1159, "40")
                       .then([](CDialog& d) { EXPECT_EQ(d.control(1160)->text, "20"); })
                       .type(1080, "1500")
                       .then([](CDialog& d) { EXPECT_EQ(d.control(1017)->text, "> 4 GB"); })
                       .click(1027)
                       .ok());
    // The typed width of 40 stays after OK, and the 1500 typed into the printer field is carried
    // into the TIFF resolution.
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_DOUBLE_EQ(dlg.m_outputWidth, 40);
    EXPECT_DOUBLE_EQ(dlg.m_tiffResolution, 1500);  // OK left the printer field
    EXPECT_EQ(dlg.m_orientation, AVXOutputSettingsDlg::kHorizontal);
}

// Typing 720 and leaving the printer field copies it into the TIFF field. Once the TIFF box is
// checked and 300 typed there, passing through the printer field again without typing leaves the
// 300 alone.
TEST_F(SettingsDialogsTest, PrinterResolutionCarriesOverToTheTiffOnlyWhenTyped)
{
    AVXOutputSettingsDlg typed;
    seed(typed);
    user.addDialog(AVXOutputSettingsDlg::IDD,
                   DialogScript()
                       .type(1080, "720")
                       .focus(1003)
                       .then([](CDialog& d) { EXPECT_EQ(d.control(1051)->text, "720"); })
                       .check(1030, true)
                       .type(1051, "300")
                       .focus(1080)
                       .focus(1003)
                       .ok());
    EXPECT_EQ(typed.DoModal(), IDOK);
    EXPECT_EQ(std::tuple(typed.m_printerResolution, typed.m_tiffResolution), std::tuple(720.0, 300.0));
    // The pitch test dialog does the same: its tool's test types both fields.
}

// OK follows only the TIFF path rule: checking the box with an empty path disables it, and
// unchecking enables it again while the width still reads "wide".
TEST_F(SettingsDialogsTest, SaveToTiffNeedsAPath)
{
    AVXOutputSettingsDlg dlg;
    seed(dlg);
    // The path the scripted user picks when the dialog asks for a file, here through the click on
    // 1001.
    user.addFile("/prints/poster.tif");
    user.addDialog(AVXOutputSettingsDlg::IDD,
                   DialogScript()
                       .check(1030, true)
                       .then([](CDialog& d) { EXPECT_TRUE(enabled(d, 1031)); })
                       .type(1159, "wide")
                       .type(1031, "")
                       .then([](CDialog& d) {
                           EXPECT_FALSE(enabled(d, IDOK));
                           // By this point the non-number typed into the width has produced
                           // exactly one message.
                           EXPECT_EQ(AfxMessageLog::instance().texts(),
                                     std::vector<std::string>{"Please enter a number."});
                       })
                       .check(1030, false)
                       .then([](CDialog& d) { EXPECT_TRUE(enabled(d, IDOK)); })
                       .type(1159, "10")
                       .check(1030, true)
                       .click(1001)
                       .ok());
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_tiffPath, "/prints/poster.tif");
    // Exactly one file picker was opened, by the click on 1001; the picked path replaced the empty
    // one.
    ASSERT_EQ(user.fileRequests().size(), 1u);
    EXPECT_FALSE(user.fileRequests()[0].open);  // a save dialog
    EXPECT_TRUE(user.refusedActions().empty());
}

// An empty file name turns OK off at once. The file picker fills the name back in, and OK then
// keeps the fixed number.
TEST_F(SettingsDialogsTest, PitchTestOkFollowsTheFileName)
{
    AVXPitchTestDlg dlg;
    dlg.m_settings.outputFile = "strips.tif";
    user.addFile("/prints/chosen.tif");
    user.addDialog(AVXPitchTestDlg::IDD, DialogScript()
                                             .type(1092, "oops")
                                             .type(1081, "")
                                             .then([](CDialog& d) {
                                                 // OK is dead because of the empty name, even though
                                                 // "oops" in 1092 was never reported.
                                                 EXPECT_FALSE(enabled(d, IDOK));
                                                 // Typing the name does not check the numbers on every
                                                 // keystroke.
                                                 EXPECT_EQ(AfxMessageLog::instance().size(), 0u);
                                             })
                                             .type(1092, "15")
                                             .click(1001)
                                             .ok());
    EXPECT_EQ(dlg.DoModal(), IDOK);
    // The picker's path replaced both the seeded and the cleared name.
    EXPECT_EQ(dlg.m_settings.outputFile, "/prints/chosen.tif");
    EXPECT_DOUBLE_EQ(dlg.m_settings.firstLpi, 15);
    EXPECT_TRUE(user.refusedActions().empty());
}
