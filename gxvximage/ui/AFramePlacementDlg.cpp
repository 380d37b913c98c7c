/*
 * Runs the frame-placement choice that the insertion dialogs share. The constructor routes both
 * radio buttons to one handler that re-applies the enabling rule, and routes Remove All straight
 * to EndDialog. OnInitDialog fills the frame list, selects m_frameIndex and enables controls for
 * m_placement, so the caller must set m_numberOfFrames, m_frameIndex and m_placement before
 * DoModal. Subclasses add their own fields by extending DoDataExchange and enableByPlacement.
 */
#include "ui/AFramePlacementDlg.h"

#include <string>

AFramePlacementDlg::AFramePlacementDlg(UINT templateId, CWnd* parent) : CDialog(templateId, parent)
{
    onCommand(kAfterFrameRadio, [this] { onPlacementClicked(); });
    onCommand(kBetweenAllFramesRadio, [this] { onPlacementClicked(); });
    // Ending here rather than through OK runs no exchange, so every member still holds what the
    // caller set.
    onCommand(kRemoveAll, [this] { EndDialog(kRemoveAll); });
}

BOOL AFramePlacementDlg::OnInitDialog()
{
    // The base start runs the first exchange while the list is still empty, so the choice made by
    // DDX_CBIndex is lost and is set again below.
    CDialog::OnInitDialog();
    CenterWindow();
    m_frameList.ResetContent();
    // Entries start at 1, so index i names frame i + 1: with 5 frames the list reads "1".."5" and
    // m_frameIndex 2 selects "3". With m_numberOfFrames 0 the list stays empty.
    for (int frame = 1; frame <= m_numberOfFrames; ++frame)
        m_frameList.AddString(std::to_string(frame).c_str());
    m_frameList.SetCurSel(m_frameIndex);
    enableByPlacement(m_placement);
    return TRUE;
}

void AFramePlacementDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, kFrameList, m_frameList);
    // DDX_Radio counts from the first button of the group, so 0 is kAfterFrame and 1 is
    // kBetweenAllFrames, matching Placement.
    DDX_Radio(pDX, kAfterFrameRadio, m_placement);
    DDX_CBIndex(pDX, kFrameList, m_frameIndex);
}

void AFramePlacementDlg::onPlacementClicked()
{
    UpdateData(TRUE);
    // The radio the user just clicked decides, even when another field was refused.
    enableByPlacement(IsDlgButtonChecked(kBetweenAllFramesRadio) == BST_CHECKED ? kBetweenAllFrames
                                                                                : kAfterFrame);
}

void AFramePlacementDlg::enableByPlacement(int placement)
{
    // The base has only the frame list to switch; AInsertFramesDlg overrides this to switch its
    // ratio fields the opposite way.
    m_frameList.EnableWindow(placement == kAfterFrame);
}
