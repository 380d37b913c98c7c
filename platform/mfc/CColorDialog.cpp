/*
 * DoModal lets the responder change a copy of rgbResult and stores that copy only when the
 * responder accepts.
 */
#include "mfc/CColorDialog.h"

#include "mfc/CResponder.h"

CColorDialog::CColorDialog(COLORREF initial, DWORD flags, CWnd*) : m_cc{flags, initial} {}

INT_PTR CColorDialog::DoModal()
{
    CResponder* responder = AfxGetResponder();
    COLORREF chosen = m_cc.rgbResult;
    if (!responder || !responder->chooseColor(chosen))
        return IDCANCEL;
    // Clears the top byte, so only 0x00BBGGRR values are stored.
    m_cc.rgbResult = chosen & 0x00FFFFFFu;
    return IDOK;
}
