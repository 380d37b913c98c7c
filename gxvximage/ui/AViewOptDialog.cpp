#include "ui/AViewOptDialog.h"

#include "host/controls/ALengthExchange.h"

#include <limits>

AViewOptDialog::AViewOptDialog(CWnd* parent) : CDialog(IDD, parent)
{
    // A click on the spin button is one step up of the depth.
    onCommand(1049, [this] { m_depthSpin.onDeltaPos(1); });
}

BOOL AViewOptDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_depthSpin.setRange(std::numeric_limits<double>::lowest(), std::numeric_limits<double>::max());
    m_depthSpin.setObjectChanged(0);
    return TRUE;
}

void AViewOptDialog::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, 1048, m_depthEdit);
    DDX_Control(pDX, 1049, m_depthSpin);
    DDX_Text(pDX, 1046, m_name);
    DDX_Check(pDX, 1044, m_visible);
    DDX_Length_Double(pDX, 1048, m_depth);
}
