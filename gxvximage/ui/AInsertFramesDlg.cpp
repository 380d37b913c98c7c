/*
 * Extends the frame placement with the separators' colour and their ratio to frames.
 * DoDataExchange adds the colour and ratio fields after the base's, the Select button lets a
 * colour picker overwrite only the three colour edits, and enableByPlacement switches the frame
 * list and the ratio edits against each other.
 */
#include "ui/AInsertFramesDlg.h"

#include "mfc/CColorDialog.h"

#include <string>

AInsertFramesDlg::AInsertFramesDlg(CWnd* parent) : AFramePlacementDlg(IDD, parent)
{
    onCommand(kSelectColorButton, [this] { onSelectColor(); });
}

void AInsertFramesDlg::DoDataExchange(CDataExchange* pDX)
{
    // The base runs first, so the list and placement are exchanged before the colour and ratio
    // fields.
    AFramePlacementDlg::DoDataExchange(pDX);
    DDX_Control(pDX, kRatioFramesEdit, m_ratioFramesEdit);
    DDX_Text(pDX, kRedEdit, m_red);
    DDX_Text(pDX, kGreenEdit, m_green);
    DDX_Text(pDX, kBlueEdit, m_blue);
    DDX_Text(pDX, kRatioSeparatorsEdit, m_separatorsPerGroup);
    DDX_Text(pDX, kRatioFramesEdit, m_framesPerGroup);
}

void AInsertFramesDlg::onSelectColor()
{
    // The picker starts from the members, which hold the colour as last exchanged rather than what
    // is typed in the edits now.
    CColorDialog picker(RGB(m_red, m_green, m_blue), 0, this);
    // A cancelled picker leaves both the members and the edits unchanged.
    if (picker.DoModal() != IDOK)
        return;
    const COLORREF chosen = picker.GetColor();
    // For example, a chosen RGB(255, 128, 0) sets the members to 255, 128 and 0 and writes "255",
    // "128" and "0" into the edits.
    m_red = GetRValue(chosen);
    m_green = GetGValue(chosen);
    m_blue = GetBValue(chosen);
    // Only the colour fields: what the user has typed elsewhere stays as typed.
    SetDlgItemText(kRedEdit, std::to_string(m_red).c_str());
    SetDlgItemText(kGreenEdit, std::to_string(m_green).c_str());
    SetDlgItemText(kBlueEdit, std::to_string(m_blue).c_str());
}

void AInsertFramesDlg::enableByPlacement(int placement)
{
    const bool between = placement == kBetweenAllFrames;
    // Exactly one side is usable: the frame list for "After frame", the two ratio numbers for
    // "Between all frames".
    m_frameList.EnableWindow(!between);
    m_ratioFramesEdit.EnableWindow(between);
    // The separators' edit has no bound member, so it is looked up by ID, and a missing control is
    // skipped.
    if (CWnd* separators = GetDlgItem(kRatioSeparatorsEdit))
        separators->EnableWindow(between);
}
