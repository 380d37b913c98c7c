// The option dialogs played by a scripted user: what they refuse with which message, which
// controls the placement enables, and how "Remove All" ends them.
#include "ui/AFlattenOptionsDlg.h"
#include "ui/AInsertFramesDlg.h"
#include "ui/AResizeOptionsDlg.h"
#include "ui/AViewOptDialog.h"

#include "host/core/AUnits.h"

#include "mfc/AfxMessageLog.h"
#include "mfc/CScriptedResponder.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;

namespace {

class OptionDialogsTest : public ::testing::Test {
protected:
    void SetUp() override { AfxMessageLog::instance().clear(); }
    std::vector<std::string> shown() const { return AfxMessageLog::instance().texts(); }

    CScriptedResponder user;
    AfxResponderScope scope{user};
};

const auto enabled = [](CDialog& d, int id) -> bool { return d.control(id) && d.control(id)->enabled; };

}  // namespace

TEST_F(OptionDialogsTest, RenderSettingsRefuseViewCountsOutsideOneToHundredAndGateOkOnTheName)
{
    // The views typed first; a refused count is corrected to 7.
    for (auto [views, accepted] : {std::pair("0", false), {"101", false}, {"100", true}}) {
        SCOPED_TRACE(views);
        AfxMessageLog::instance().clear();
        AFlattenOptionsDlg dlg;
        // The caller has not set the count: typing the name must not complain about it.
        user.addDialog(AFlattenOptionsDlg::IDD,
                       DialogScript()
                           .type(1002, "Flat")
                           .then([](CDialog&) { EXPECT_EQ(AfxMessageLog::instance().size(), 0u); })
                           .type(1051, views)
                           .ok());
        if (!accepted)
            user.addDialog(AFlattenOptionsDlg::IDD, DialogScript().type(1051, "7").ok());
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(std::tuple(shown().size(), dlg.m_numberOfViews, dlg.m_name),
                  std::tuple(accepted ? 0u : 1u, accepted ? 100 : 7, "Flat"));
    }

    // A name cleared leaves OK dead until the user gives up.
    AFlattenOptionsDlg flatten;
    flatten.m_name = "Package1";
    user.addDialog(AFlattenOptionsDlg::IDD,
                   DialogScript()
                       .then([](CDialog& d) {
                           d.userType(1002, "Walk");
                           EXPECT_TRUE(enabled(d, IDOK));
                           d.userType(1002, "");
                           EXPECT_FALSE(enabled(d, IDOK));  // at once, not only on OK
                       })
                       .ok());
    EXPECT_EQ(flatten.DoModal(), IDCANCEL);
    EXPECT_THAT(user.refusedActions(), ElementsAre(::testing::HasSubstr("click 1")));
    EXPECT_EQ(flatten.m_name, "Package1");
    EXPECT_EQ(user.unusedScripts(), 0u);
}

// What the placement and counts do to the frames is the edit tool's test; here what the dialogs
// refuse.
TEST_F(OptionDialogsTest, SeparatorColourBeyondAByteIsRefused)
{
    // A colour component beyond a byte is refused; Remove All ends with its ID unread.
    AInsertFramesDlg refused;
    user.addDialog(AInsertFramesDlg::IDD, DialogScript().type(1036, "256").ok());
    user.addDialog(AInsertFramesDlg::IDD, DialogScript().type(1037, "x").click(1054));
    EXPECT_EQ(refused.DoModal(), AInsertFramesDlg::kRemoveAll);
    EXPECT_THAT(shown(), ElementsAre("Please enter an integer between 0 and 255."));
    EXPECT_EQ(refused.m_red, 0);
}

TEST_F(OptionDialogsTest, ResizeRefusesSidesOutsideOneToHundredThousand)
{
    // Width, height, and whether they are taken; the last are.
    AResizeOptionsDlg dlg;
    for (auto [width, height, accepted] :
         {std::tuple("0", "10", false), {"10", "100001", false}, {"1", "100000", true}}) {
        SCOPED_TRACE(std::string(width) + "x" + height);
        AfxMessageLog::instance().clear();
        user.addDialog(AResizeOptionsDlg::IDD,
                       DialogScript().type(1159, width).type(1160, height).select(1158, 1).ok());
        if (!accepted)
            user.addDialog(AResizeOptionsDlg::IDD, DialogScript().cancel());
        EXPECT_EQ(dlg.DoModal(), accepted ? IDOK : IDCANCEL);
        EXPECT_EQ(shown().size(), accepted ? 0u : 1u);
    }
    EXPECT_EQ(std::tuple(dlg.m_width, dlg.m_height, dlg.m_method),
              std::tuple(1u, 100000u, AResizeOptionsDlg::kBilinear));
}

TEST_F(OptionDialogsTest, ViewOptionsTakeDepthsInAnyUnit)
{
    AViewOptDialog dlg;
    dlg.m_name = "Background";
    dlg.m_visible = 1;
    dlg.m_depth = -0.25;
    user.addDialog("View Options", DialogScript()
                                       .then([](CDialog& d) {
                                           EXPECT_EQ(d.control(1046)->text, "Background");
                                           EXPECT_EQ(d.control(1048)->text, "-0.25");
                                       })
                                       .type(1048, "deep")
                                       .ok());
    user.addDialog("View Options", DialogScript().type(1048, " 12.7 mm ").click(1044).ok());
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_THAT(shown(), ElementsAre("Please enter a number."));
    EXPECT_NEAR(dlg.m_depth, 0.5, 1e-12);
    EXPECT_EQ(dlg.m_visible, 0);

    // The spin button steps the depth by one inch, far beyond what an integer spin holds.
    user.addDialog("View Options", DialogScript().click(1049).click(1049).ok());
    dlg.m_depth = 3e9 + 0.25;
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_DOUBLE_EQ(dlg.m_depth, 3e9 + 2.25);
    EXPECT_EQ(dlg.m_depthSpin.isObjectChanged(), 1);

    double inches = 0;
    EXPECT_TRUE(AUnits::parseLength("36pt", inches) && inches == 0.5);
    EXPECT_TRUE(AUnits::parseLength("2 IN", inches) && inches == 2.0);
    for (const char* bad : {"", "mm", "3 furlongs", "nan", "inf mm", "1e999"})
        EXPECT_FALSE(AUnits::parseLength(bad, inches)) << bad;
}
