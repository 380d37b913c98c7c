// AInsertFramesDlg: "Add/Remove Separators" of the 3D image edit tool: separator frames of one
// colour, inserted after one chosen frame, or between all frames as a ratio of frames to
// separators. "Remove All" ends the dialog at once with kRemoveAll and the caller removes the
// separators instead.
#pragma once

#include "ui/AFramePlacementDlg.h"

class AInsertFramesDlg : public AFramePlacementDlg {
public:
    static constexpr UINT IDD = 10525;
    enum SeparatorControlId : int {
        kWhereBox = 1057,
        kRatioFramesEdit = 1030,
        kRatioSeparatorsEdit = 1029,
        kColorBox = 1058,
        kRedEdit = 1036,
        kGreenEdit = 1037,
        kBlueEdit = 1038,
        kSelectColorButton = 1035,
    };

    explicit AInsertFramesDlg(CWnd* parent = nullptr);

    // The frames side of the ratio; usable only while the placement is kBetweenAllFrames.
    CEdit m_ratioFramesEdit;
    BYTE m_red = 0;  // the separators' colour
    BYTE m_green = 0;
    BYTE m_blue = 0;
    int m_separatorsPerGroup = 1;  // right side of "Ratio (frames:sep):"
    int m_framesPerGroup = 1;      // left side

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void enableByPlacement(int placement) override;

private:
    void onSelectColor();
};
