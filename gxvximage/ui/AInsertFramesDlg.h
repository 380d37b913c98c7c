// AInsertFramesDlg: "Add/Remove Separators" of the 3D image edit tool: separator frames of one
// colour, inserted after one chosen frame, or between all frames as a ratio of frames to
// separators. "Remove All" ends the dialog at once with kRemoveAll and the caller removes the
// separators instead.
#pragma once

#include "mfc/CDataExchange.h"
#include "mfc/CDialog.h"

class AInsertFramesDlg : public CDialog {
public:
    static constexpr UINT IDD = 10525;
    // DoModal's result for "Remove All" (the button's ID); the fields are not read then.
    static constexpr int kRemoveAll = 1054;
    enum Placement { kAfterFrame = 0, kBetweenAllFrames = 1 };

    explicit AInsertFramesDlg(CWnd* parent = nullptr);

    // The frames side of the ratio; usable only while the placement is kBetweenAllFrames.
    CEdit m_ratioFramesEdit;
    // Lists "1" up to m_numberOfFrames; usable only while the placement is kAfterFrame.
    CComboBox m_frameList;
    int m_placement = kAfterFrame;
    int m_frameIndex = 0; // the frame after which to insert, as a list index
    BYTE m_red = 0;       // the separators' colour
    BYTE m_green = 0;
    BYTE m_blue = 0;
    int m_separatorsPerGroup = 1; // right side of "Ratio (frames:sep):"
    int m_framesPerGroup = 1;     // left side
    int m_numberOfFrames = 0;     // entries of the frame list; set by the caller

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    void onPlacementClicked();
    void onSelectColor();
    void enableByPlacement(int placement);
};
