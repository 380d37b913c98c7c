// AFlattenOptionsDlg: "Render Settings" of a flatten: the name of the package to make, the print
// it is made for and how many views to render. The caller fills the members, runs DoModal and
// reads them back after OK.
#pragma once

#include "mfc/CDataExchange.h"
#include "mfc/CDialog.h"

#include <string>

class AFlattenOptionsDlg : public CDialog {
public:
    static constexpr UINT IDD = 10533;
    static constexpr int kMinViews = 1;
    static constexpr int kMaxViews = 100;

    explicit AFlattenOptionsDlg(CWnd* parent = nullptr);

    // Enabled exactly while the package name is not empty.
    CButton m_okButton;
    double m_printerResolution = 300.0; // dots per inch
    double m_lensLpi = 20.0;
    std::string m_packageName;
    double m_outputWidth = 18.0;        // inches
    int m_orientation = 0;              // 0 vertical lenses, 1 horizontal
    // How many views the flatten renders; OK refuses a value outside kMinViews..kMaxViews.
    int m_numberOfViews = 0;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
};
