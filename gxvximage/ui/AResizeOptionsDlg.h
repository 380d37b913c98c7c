// AResizeOptionsDlg: "Resize options", asked when the bitmaps of a new 3D image differ in size:
// the common pixel size and the resampling method. The caller sets width and height and reads
// them and the method after OK.
#pragma once

#include "mfc/CDataExchange.h"
#include "mfc/CDialog.h"

class AResizeOptionsDlg : public CDialog {
public:
    static constexpr UINT IDD = 10513;
    enum ControlId : int {
        kWidthEdit = 1159,
        kHeightEdit = 1160,
        kMethodCombo = 1158,
    };
    static constexpr UINT kMinSide = 1;
    static constexpr UINT kMaxSide = 100000;
    enum Method {
        kNearestNeighbor = 0,
        kBilinear = 1
    };

    explicit AResizeOptionsDlg(CWnd* parent = nullptr);

    UINT m_width = 0;   // pixels; OK refuses a value outside kMinSide..kMaxSide
    UINT m_height = 0;  // pixels; likewise
    int m_method = kNearestNeighbor;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
};
