/*
 * Edits one view's visibility and depth. The depth edit and spin button are bound as controls. The
 * name is shown through a static text, and the depth is exchanged as a length in the active
 * document's unit.
 */
#include "ui/AViewOptDialog.h"

#include "host/controls/ALengthExchange.h"
#include "host/model/ADocView.h"
#include "host/model/ADocument.h"

#include <limits>

namespace {

// Falls back to inches when there is no active view, or the view has no document.
int activeDocumentUnit()
{
    const ADocView* view = ADocView::GetActiveView();
    const ADocument* document = view ? view->GetDocument() : nullptr;
    return document ? document->getUnitType() : AUnits::kInch;
}

}  // namespace

AViewOptDialog::AViewOptDialog(CWnd* parent) : CDialog(IDD, parent)
{
    // A click on the spin button is one step up of the depth.
    onCommand(kDepthSpin, [this] { m_depthSpin.onDeltaPos(1); });
}

BOOL AViewOptDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    // lowest() is the most negative double; min() would be the smallest positive one and would
    // stop the spin at zero.
    m_depthSpin.setRange(std::numeric_limits<double>::lowest(), std::numeric_limits<double>::max());
    m_depthSpin.setObjectChanged(0);
    return TRUE;
}

void AViewOptDialog::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, kDepthEdit, m_depthEdit);
    DDX_Control(pDX, kDepthSpin, m_depthSpin);
    DDX_Text(pDX, kNameText, m_name);
    DDX_Check(pDX, kVisibleCheck, m_visible);
    // The unit is looked up at each exchange, so it follows whichever document is active at that
    // moment.
    DDX_Length_Double(pDX, kDepthEdit, m_depth, activeDocumentUnit());
}
