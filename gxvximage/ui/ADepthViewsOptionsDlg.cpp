/*
 * Exchanges the depth fields beyond the base print settings. OK refuses views outside 1..100 and
 * smoothing outside 0..kMaxSmooth.
 */
#include "ui/ADepthViewsOptionsDlg.h"

void ADepthViewsOptionsDlg::exchangeMore(CDataExchange* pDX)
{
    DDX_Text(pDX, kNumberOfViewsEdit, m_numberOfViews);
    DDV_MinMaxInt(pDX, m_numberOfViews, kMinViews, kMaxViews);
    DDX_Text(pDX, kNearEdit, m_near);
    DDX_Text(pDX, kFarEdit, m_far);
    DDX_Check(pDX, kBlackNearCheck, m_blackNear);
    DDX_Text(pDX, kSmoothEdit, m_smooth);
    DDV_MinMaxInt(pDX, m_smooth, 0, kMaxSmooth);
}
