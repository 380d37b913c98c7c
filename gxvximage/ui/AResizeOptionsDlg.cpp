/*
 * Asks for a common pixel size and a resampling method. OnInitDialog fills the method list before
 * the first exchange selects m_method. OK reads and range-checks width and height, then reads the
 * method index.
 */
#include "ui/AResizeOptionsDlg.h"

#include "host/core/AString.h"
#include "base/VxStringIds.h"

AResizeOptionsDlg::AResizeOptionsDlg(CWnd* parent) : CDialog(IDD, parent) {}

BOOL AResizeOptionsDlg::OnInitDialog()
{
    // The list is filled before the framework start, which selects the method in it.
    if (auto* methods = static_cast<CComboBox*>(GetDlgItem(kMethodCombo))) {
        methods->AddString(AString::loadString(vxres::kNearestNeighbor).c_str());
        methods->AddString(AString::loadString(vxres::kBilinear).c_str());
    }
    // The strings are added in Method order (0 nearest neighbour, 1 bilinear), so the index the
    // base start selects names the right entry.
    return CDialog::OnInitDialog();
}

void AResizeOptionsDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, kWidthEdit, m_width);
    // Each check follows its own field, so a refusal stops the exchange there. A width left at its
    // default 0 is refused on OK, so the caller must set a size from 1 to 100000.
    DDV_MinMaxUInt(pDX, m_width, kMinSide, kMaxSide);
    DDX_Text(pDX, kHeightEdit, m_height);
    DDV_MinMaxUInt(pDX, m_height, kMinSide, kMaxSide);
    DDX_CBIndex(pDX, kMethodCombo, m_method);
}
