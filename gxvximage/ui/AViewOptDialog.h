// AViewOptDialog: "View Options" of one view of a composite view: its name (shown only), whether
// it is visible, and its depth. The caller sets the three members and reads visible and depth
// after OK.
//
// The depth is a length: it shows in the unit of the active document's rulers (inches without a
// document), as the composite view's page lists it, and may be typed with a unit after the
// number ("0.5", "12 mm", "1.2cm", "36pt", "3 pc", "0.5 in"), none meaning the document's unit;
// it is kept in inches.
#pragma once

#include "host/controls/AFSpinButtonCtrl.h"
#include "host/controls/ANumEdit.h"
#include "mfc/CDataExchange.h"
#include "mfc/CDialog.h"

#include <string>

class AViewOptDialog : public CDialog {
public:
    static constexpr UINT IDD = 10532;
    enum ControlId : int {
        kNameLabel = 1045,
        kNameText = 1046,
        kVisibleCheck = 1044,
        kDepthLabel = 1047,
        kDepthEdit = 1048,
        kDepthSpin = 1049,
    };

    explicit AViewOptDialog(CWnd* parent = nullptr);

    ANumEdit m_depthEdit;
    // Steps the depth; depths are not limited.
    AFSpinButtonCtrl m_depthSpin;
    std::string m_name;  // display only
    int m_visible = 0;
    double m_depth = 0.0;  // inches

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
};
