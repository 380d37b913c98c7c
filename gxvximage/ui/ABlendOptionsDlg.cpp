/*
 * Adds the frame-count edit to the placement fields that the base dialog exchanges.
 */
#include "ui/ABlendOptionsDlg.h"

ABlendOptionsDlg::ABlendOptionsDlg(CWnd* parent) : AFramePlacementDlg(IDD, parent) {}

void ABlendOptionsDlg::DoDataExchange(CDataExchange* pDX)
{
    AFramePlacementDlg::DoDataExchange(pDX);
    DDX_Text(pDX, kFramesToInsertEdit, m_framesToInsert);
}
