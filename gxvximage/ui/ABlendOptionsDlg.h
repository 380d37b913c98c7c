// ABlendOptionsDlg: "Blend Options" of the 3D image edit tool: how many blended frames to insert,
// after one chosen frame or between all frames. "Remove All" ends the dialog at once with
// kRemoveAll and the caller removes the blended frames instead.
#pragma once

#include "ui/AFramePlacementDlg.h"

class ABlendOptionsDlg : public AFramePlacementDlg {
public:
    static constexpr UINT IDD = 10538;
    enum BlendControlId : int {
        kBlendBox = 1055,
        kFramesToInsertEdit = 1029,
    };

    explicit ABlendOptionsDlg(CWnd* parent = nullptr);

    int m_framesToInsert = 1;  // blended frames between two frames

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};
