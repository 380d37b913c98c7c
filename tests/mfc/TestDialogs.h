// Small dialogs built the way the module builds its own, to drive the framework in tests.
#pragma once

#include "mfc/CDataExchange.h"
#include "mfc/CDialog.h"

#include <string>

// Numbers with ranges, a name that gates OK, a radio group, a check box, a drop-down list and a
// "Remove All" button that ends the dialog at once.
class SettingsDlg : public CDialog {
public:
    static DialogTemplate layout()
    {
        return DialogTemplate{
            500,
            "Render Settings",
            {{IDC_STATIC, ControlKind::Static, "Package name:"},
             {1002, ControlKind::Edit},
             {1051, ControlKind::Edit},
             {1004, ControlKind::Edit},
             {1010, ControlKind::Edit},
             {1011, ControlKind::Edit},
             {1039, ControlKind::RadioButton, "Vertical", kStyleGroup},
             {1027, ControlKind::RadioButton, "Horizontal"},
             {1030, ControlKind::CheckBox, "Save", kStyleGroup},
             {1000, ControlKind::ComboBox},
             {1054, ControlKind::PushButton, "Remove All"},
             {IDOK, ControlKind::PushButton, "OK"},
             {IDCANCEL, ControlKind::PushButton, "Cancel"}},
        };
    }

    SettingsDlg() : CDialog(layout())
    {
        onEditChange(1002, [this] { UpdateData(TRUE); });
        onCommand(1054, [this] { EndDialog(1054); });
    }

    std::string name;
    int views = 1;
    double dpi = 300.0;
    UINT width = 1;
    BYTE red = 0;
    int orientation = 0;
    int save = 0;
    int method = 0;
    CButton okButton;

protected:
    BOOL OnInitDialog() override
    {
        auto* list = static_cast<CComboBox*>(GetDlgItem(1000));
        list->AddString("Nearest neighbor");
        list->AddString("Bilinear");
        CDialog::OnInitDialog();
        CenterWindow();
        return TRUE;
    }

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
        DDX_Text(pDX, 1011, red);
        DDX_Radio(pDX, 1039, orientation);
        DDX_Check(pDX, 1030, save);
        DDX_CBIndex(pDX, 1000, method);
        okButton.EnableWindow(!name.empty());
    }
};
