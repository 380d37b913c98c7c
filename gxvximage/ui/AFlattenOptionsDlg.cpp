/*
 * Adds the view count, checked against its range, to the base print settings.
 */
#include "ui/AFlattenOptionsDlg.h"

void AFlattenOptionsDlg::exchangeMore(CDataExchange* pDX)
{
    DDX_Text(pDX, kNumberOfViewsEdit, m_numberOfViews);
    DDV_MinMaxInt(pDX, m_numberOfViews, kMinViews, kMaxViews);
}
