// AMotionViewOptionsDlg: "Motion View Settings", asked when selected bitmaps become a 3D image:
// the view name and the print the package is made for. The caller fills the members, runs
// DoModal and reads them back after OK.
#pragma once

#include "mfc/CDataExchange.h"
#include "mfc/CDialog.h"

#include <string>

class AMotionViewOptionsDlg : public CDialog {
public:
    static constexpr UINT IDD = 10511;

    explicit AMotionViewOptionsDlg(CWnd* parent = nullptr);

    // Enabled exactly while the view name is not empty.
    CButton m_okButton;
    double m_printerResolution = 300.0; // dots per inch
    double m_lensLpi = 20.0;
    std::string m_viewName;
    double m_outputWidth = 18.0;        // inches
    int m_orientation = 0;              // 0 vertical lenses, 1 horizontal

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
};
