// Modal dialogs played by a scripted user: what is exchanged, what is refused with which
// message, and which handlers fire.
#include "mfc/AfxMessageLog.h"
#include "mfc/CDataExchange.h"
#include "mfc/CDialog.h"
#include "mfc/CScriptedResponder.h"

#include <gmock/gmock.h>

namespace {

// Numbers with ranges, a name that gates OK, a radio group, a check box, a drop-down list and a
// "Remove All" button that ends the dialog at once.
class SettingsDlg : public CDialog {
public:
    // Scripts find this dialog either by template id 500 or by its title "Render Settings".
    static DialogTemplate layout()
    {
        DialogTemplate t{500, "Render Settings", {{IDC_STATIC, ControlKind::Static, "Package name:"}}};
        for (int id : {1002, 1051, 1004, 1010, 1011})
            t.controls.emplace_back(id, ControlKind::Edit);
        // The group style on 1039 opens the radio group and the one on the check box 1030 closes
        // it, so the group is 1039 and 1027 only and orientation is 0 or 1.
        t.controls.insert(t.controls.end(), {{1039, ControlKind::RadioButton, "Vertical", kStyleGroup},
                                             {1027, ControlKind::RadioButton, "Horizontal"},
                                             {1030, ControlKind::CheckBox, "Save", kStyleGroup},
                                             {1000, ControlKind::ComboBox},
                                             {1054, ControlKind::PushButton, "Remove All"},
                                             {IDOK, ControlKind::PushButton, "OK"},
                                             {IDCANCEL, ControlKind::PushButton, "Cancel"}});
        return t;
    }

    SettingsDlg() : CDialog(layout())
    {
        // Each edit of the name reads every field back through DoDataExchange, which enables OK
        // only while the name is not empty.
        onEditChange(1002, [this] { UpdateData(TRUE); });
        // Ending straight from the handler returns 1054 from DoModal without reading or checking
        // any field.
        onCommand(1054, [this] { EndDialog(1054); });
    }

    std::string name;
    // The defaults lie inside the ranges checked in DoDataExchange, so a round that leaves a field
    // untouched passes.
    int views = 1;
    double dpi = 300.0;
    UINT width = 1;
    BYTE red = 0;
    int orientation = 0;
    int save = 0;
    int method = 0;
    // Bound to the OK control by DDX_Control and let go when the dialog closes.
    CButton okButton;

protected:
    BOOL OnInitDialog() override
    {
        // The list is filled before the base OnInitDialog writes the members to the controls;
        // otherwise index 0 would select nothing and the list would not show "Nearest neighbor".
        auto* list = static_cast<CComboBox*>(GetDlgItem(1000));
        list->AddString("Nearest neighbor");
        list->AddString("Bilinear");
        CDialog::OnInitDialog();
        CenterWindow();
        return TRUE;
    }

    // Each DDV check follows the DDX_Text of its own field, so a refusal names that field and puts
    // the focus on it; DDX_Control comes first because okButton is used on the last line.
    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Control(pDX, IDOK, okButton);
        DDX_Text(pDX, 1002, name);
        DDX_Text(pDX, 1051, views);
        DDV_MinMaxInt(pDX, views, 1, 100);
        DDX_Text(pDX, 1004, dpi);
        DDV_MinMaxDouble(pDX, dpi, 0.5, 2400.25);
        DDX_Text(pDX, 1010, width);
        DDV_MinMaxUInt(pDX, width, 1, 100000);
        // red is a BYTE, so the exchange itself refuses values above 255 with the 0 to 255
        // message.
        DDX_Text(pDX, 1011, red);
        DDX_Radio(pDX, 1039, orientation);
        DDX_Check(pDX, 1030, save);
        DDX_CBIndex(pDX, 1000, method);
        // This runs on reads and on writes, so OK follows the name both at start and after each
        // edit.
        okButton.EnableWindow(!name.empty());
    }
};

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override { AfxMessageLog::instance().clear(); }
    CScriptedResponder user;
    // Declared after user, the scope is destroyed before the responder it refers to.
    AfxResponderScope scope{user};
};

// Returns a new script on each call, because each test chains its own steps onto it.
const auto validEntries = []() -> DialogScript {
    return DialogScript().type(1002, "Pkg").type(1051, "5").type(1010, "640").type(1011, "7");
};

}  // namespace

TEST_F(DialogTest, ExchangesEveryKindOfMember)
{
    SettingsDlg dlg;
    // 2/3 is shown with 15 significant digits, as the first round checks.
    dlg.dpi = 2.0 / 3.0;
    // Each script plays one round; this one presses no button, so the dialog stays open for the
    // next script queued for template 500.
    user.addDialog(500, DialogScript().then([](CDialog& d) {
        // What the dialog showed at start.
        EXPECT_EQ(d.control(1004)->text, "0.666666666666667");
        EXPECT_EQ(d.control(1039)->check, BST_CHECKED);
        EXPECT_EQ(d.control(1000)->text, "Nearest neighbor");
        EXPECT_TRUE(d.isCentered());
    }));
    // The spaces around " 720.5 " are accepted and the value is read as 720.5.
    user.addDialog(500,
                   validEntries().type(1004, " 720.5 ").click(1027).check(1030, true).select(1000, 1).ok());

    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(std::tuple(std::string(dlg.name), dlg.views, dlg.dpi, dlg.width, dlg.red, dlg.orientation,
                         dlg.save, dlg.method),
              std::tuple(std::string("Pkg"), 5, 720.5, 640u, 7, 1, 1, 1));
    EXPECT_TRUE(user.refusedActions().empty() && AfxMessageLog::instance().size() == 0);
    // The member handle lets go of the control when the dialog closes.
    EXPECT_TRUE(!dlg.okButton.isAttached() && dlg.GetDlgItem(IDOK) == nullptr);
}

TEST_F(DialogTest, RefusedValuesShowTheFrameworkMessageAndKeepTheDialogOpen)
{
    // The control, what the user types, and the refusal.
    for (auto [id, text, message] : {std::tuple{1051, "5x", "Please enter an integer."},
                                     {1051, "", "Please enter an integer."},
                                     {1051, "99999999999", "Please enter an integer."},
                                     {1051, "0", "Please enter an integer between 1 and 100."},
                                     {1051, "101", "Please enter an integer between 1 and 100."},
                                     {1004, "nan", "Please enter a number."},
                                     {1004, "0.25", "Please enter a number between 0.5 and 2400.25."},
                                     {1010, "-1", "Please enter a positive integer."},
                                     {1010, "100001", "Please enter an integer between 1 and 100000."},
                                     {1011, "256", "Please enter an integer between 0 and 255."}}) {
        SCOPED_TRACE(text);
        AfxMessageLog::instance().clear();
        SettingsDlg dlg;
        int focusAfterRefusal = 0;
        // The first round types one bad value and presses OK; the refusal keeps the dialog open.
        user.addDialog(500, validEntries().type(id, text).ok());
        // The second round records where the focus went, then sets every field any case can break
        // to a value in range (255 being red's upper bound) and presses OK.
        user.addDialog(500, DialogScript()
                                .then([&](CDialog& d) { focusAfterRefusal = d.focusedControl(); })
                                .type(1051, "1")
                                .type(1004, "300")
                                .type(1010, "1")
                                .type(1011, "255")
                                .ok());
        EXPECT_EQ(dlg.DoModal(), IDOK);
        const auto shown = AfxMessageLog::instance().messages();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(std::tuple(shown[0].text, shown[0].type, focusAfterRefusal, dlg.views, dlg.red),
                  std::tuple(std::string(message), UINT(MB_ICONEXCLAMATION), id, 1, 255));
    }
    // Two scripts are queued per case and all of them must have been used.
    EXPECT_EQ(user.unusedScripts(), 0u);
}

TEST_F(DialogTest, DisabledOkCannotBePressedEndlessRoundsCancelAndCustomButtonsEnd)
{
    SettingsDlg dlg;
    dlg.name = "Package1";
    // Once the scripts run out, later rounds press OK; with the name cleared OK stays disabled,
    // and DoModal still ends in cancel.
    user.setDialogDefault(IDOK);
    user.addDialog(500, validEntries().type(1002, "").ok());

    EXPECT_EQ(dlg.DoModal(), IDCANCEL);

    // A custom button ends the dialog with its id without reading the fields.
    SettingsDlg custom;
    // Scripts can also be matched by dialog title; the bad number is never read because 1054 ends
    // the dialog first.
    user.addDialog("Render Settings", DialogScript().type(1051, "not a number").click(1054).ok());
    EXPECT_EQ(std::tuple(custom.DoModal(), AfxMessageLog::instance().size(), custom.views),
              std::tuple(1054, 0u, 1));
}

TEST(DialogWithoutResponder, IsCancelledAndUnknownTemplatesFail)
{
    CResponder* previous = AfxSetResponder(nullptr);
    SettingsDlg dlg;
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    // No template is known for 987654, so DoModal fails with -1.
    CDialog unknown(987654);
    EXPECT_EQ(unknown.DoModal(), -1);

    AfxRegisterDialogTemplate(DialogTemplate{987655, "Registered", {{IDOK, ControlKind::PushButton, "OK"}}});
    CScriptedResponder user;
    user.addDialog("Registered", DialogScript().ok());
    // No scope here: the responder is installed by hand and the previous one put back below.
    AfxSetResponder(&user);
    CDialog registered(987655);
    EXPECT_EQ(registered.DoModal(), IDOK);
    AfxSetResponder(previous);
}
