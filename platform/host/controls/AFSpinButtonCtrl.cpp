/*
 * Moves the buddy field's number by whole steps within an ordered range, marking a change only
 * when the text is rewritten.
 */
#include "host/controls/AFSpinButtonCtrl.h"

#include "mfc/CDataExchange.h"
#include "mfc/CDialog.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

void AFSpinButtonCtrl::setRange(double lower, double upper)
{
    // setRange(10, 2) keeps 2 to 10, so std::clamp always gets lower ≤ upper.
    m_lower = std::min(lower, upper);
    m_upper = std::max(lower, upper);
}

void AFSpinButtonCtrl::onDeltaPos(int delta)
{
    CDialog* dialog = owner();
    if (!dialog || !state())
        return;
    CWnd* buddy = dialog->GetDlgItem(GetDlgCtrlID() - 1);
    if (!buddy)
        return;
    std::string text;
    buddy->GetWindowText(text);
    char* end = nullptr;
    double value = std::strtod(text.c_str(), &end);
    if (end == text.c_str() || !std::isfinite(value))
        value = 0.0;
    const double moved = std::clamp(value + delta * m_step, m_lower, m_upper);
    // At 100 with upper 100, a click up leaves the text and the mark alone.
    if (moved == value)
        return;
    buddy->SetWindowText(AfxFormatDouble(moved));
    m_changed = true;
}
