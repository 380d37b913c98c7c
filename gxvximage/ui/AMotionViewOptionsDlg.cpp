/*
 * Binds the motion-view settings by raw control IDs, which equal APrintSettingsDlg's ControlId
 * values (1002 name, 1003 lens LPI, 1004 resolution, 1159 width, 1039 vertical radio).
 */
#include "ui/AMotionViewOptionsDlg.h"

#include "ui/ANameGate.h"

AMotionViewOptionsDlg::AMotionViewOptionsDlg(CWnd* parent) : CDialog(IDD, parent)
{
    onEditChange(1002, [this] { ANameGate::onNameEdited(*this, 1002, m_okButton); });
}

BOOL AMotionViewOptionsDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    CenterWindow();
    return TRUE;
}

void AMotionViewOptionsDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDOK, m_okButton);
    DDX_Text(pDX, 1004, m_printerResolution);
    DDX_Text(pDX, 1003, m_lensLpi);
    DDX_Text(pDX, 1002, m_viewName);
    DDX_Text(pDX, 1159, m_outputWidth);
    DDX_Radio(pDX, 1039, m_orientation);
    // After every exchange, OK follows the name just read, as the keystroke handler does.
    ANameGate::enableOk(m_viewName, m_okButton);
}
