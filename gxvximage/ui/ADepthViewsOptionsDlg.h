// ADepthViewsOptionsDlg: "Depth Views Settings", asked when a picture and its depth map become a
// 3D image: its name and print, how many views, the depths the map's ends lie at (inches of
// the print, as a composite view's members' depths), which end is near, and how far the map
// is smoothed.
#pragma once

#include "ui/APrintSettingsDlg.h"

#include "doz/compose/DepthMapRows.h"

class ADepthViewsOptionsDlg : public APrintSettingsDlg {
public:
    static constexpr UINT IDD = 10541;
    static constexpr int kOrientationBox = 1070;
    static constexpr int kNumberOfViewsEdit = 1071;
    static constexpr int kNearEdit = 1072;
    static constexpr int kFarEdit = 1073;
    static constexpr int kBlackNearCheck = 1074;
    static constexpr int kSmoothEdit = 1075;
    static constexpr int kMinViews = 1;
    static constexpr int kMaxViews = 100;
    static constexpr int kMaxSmooth = vx_doz::DepthMapRows::kMaxSmoothRadius;

    explicit ADepthViewsOptionsDlg(CWnd* parent = nullptr) : APrintSettingsDlg(IDD, parent) {}

    int m_numberOfViews = 12;
    double m_near = 0.5;  // inches in front of the print
    double m_far = -0.5;  // inches behind it
    int m_blackNear = 0;  // 1: black is near, white far
    int m_smooth = 0;     // pixels

protected:
    void exchangeMore(CDataExchange* pDX) override;
};
