// AFlattenOptionsDlg: "Render Settings" of a flatten: the name of the package to make, the print
// it is made for and how many views to render.
#pragma once

#include "ui/APrintSettingsDlg.h"

class AFlattenOptionsDlg : public APrintSettingsDlg {
public:
    static constexpr UINT IDD = 10533;
    static constexpr int kOrientationBox = 1066;
    static constexpr int kNumberOfViewsEdit = 1051;
    static constexpr int kMinViews = 1;
    static constexpr int kMaxViews = 100;

    explicit AFlattenOptionsDlg(CWnd* parent = nullptr) : APrintSettingsDlg(IDD, parent) {}

    // How many views the flatten renders; OK refuses a value outside kMinViews..kMaxViews.
    int m_numberOfViews = 0;

protected:
    void exchangeMore(CDataExchange* pDX) override;
};
