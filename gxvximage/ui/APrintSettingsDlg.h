// APrintSettingsDlg: the fields every dialog that makes a package for a print asks for: the
// name of what is made, printer resolution, lens pitch, output width and lens orientation. OK
// is enabled exactly while the name is not empty. The caller fills the members, runs DoModal
// and reads them back after OK.
#pragma once

#include "mfc/CDataExchange.h"
#include "mfc/CDialog.h"

#include <functional>
#include <string>

class APrintSettingsDlg : public CDialog {
public:
    enum ControlId : int {
        kNameEdit = 1002,
        kLensLpiEdit = 1003,
        kResolutionEdit = 1004,
        kOutputWidthEdit = 1159,
        kVerticalRadio = 1039,
        kHorizontalRadio = 1027,
    };

    CButton m_okButton;
    double m_printerResolution = 300.0;  // dots per inch
    double m_lensLpi = 20.0;
    std::string m_name;
    double m_outputWidth = 18.0;  // inches
    int m_orientation = 0;        // 0 vertical lenses, 1 horizontal

    bool horizontalLenses() const { return m_orientation == 1; }
    // Shows the dialog until the user cancels (false) or presses OK on entries in which
    // whyUnusable finds no fault (true). A fault is shown in a stop box, and the dialog comes
    // back with the entries as the user left them. The width given is shown to a ten-thousandth
    // of an inch.
    bool askUntilUsable(const std::function<std::string()>& whyUnusable);

protected:
    APrintSettingsDlg(UINT templateId, CWnd* parent);
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    // The fields a dialog asks for beyond the shared ones; exchanged after them and before OK
    // is enabled or not.
    virtual void exchangeMore(CDataExchange* pDX) {}
};
