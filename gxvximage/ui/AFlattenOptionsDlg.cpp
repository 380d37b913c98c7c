#include "ui/AFlattenOptionsDlg.h"

#include "ui/ANameGate.h"

AFlattenOptionsDlg::AFlattenOptionsDlg(CWnd* parent) : CDialog(IDD, parent)
{
    onEditChange(1002, [this] { ANameGate::onNameEdited(*this, 1002, m_okButton); });
}

BOOL AFlattenOptionsDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    CenterWindow();
    return TRUE;
}

void AFlattenOptionsDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDOK, m_okButton);
    DDX_Text(pDX, 1004, m_printerResolution);
    DDX_Text(pDX, 1003, m_lensLpi);
    DDX_Text(pDX, 1002, m_packageName);
    DDX_Text(pDX, 1159, m_outputWidth);
    DDX_Radio(pDX, 1039, m_orientation);
    DDX_Text(pDX, 1051, m_numberOfViews);
    DDV_MinMaxInt(pDX, m_numberOfViews, kMinViews, kMaxViews);
    ANameGate::enableOk(m_packageName, m_okButton);
}
