// AMotionViewOptionsDlg: "Motion View Settings", asked when selected bitmaps become a 3D image:
// the view name and the print the package is made for.
#pragma once

#include "ui/APrintSettingsDlg.h"

class AMotionViewOptionsDlg : public APrintSettingsDlg {
public:
    static constexpr UINT IDD = 10511;
    static constexpr int kOrientationBox = 1060;

    explicit AMotionViewOptionsDlg(CWnd* parent = nullptr) : APrintSettingsDlg(IDD, parent) {}
};
