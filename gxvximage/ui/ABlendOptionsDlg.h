// ABlendOptionsDlg: "Blend Options" of the 3D image edit tool: how many blended frames to insert,
// after one chosen frame or between all frames. "Remove All" ends the dialog at once with
// kRemoveAll and the caller removes the blended frames instead.
#pragma once

#include "mfc/CDataExchange.h"
#include "mfc/CDialog.h"

class ABlendOptionsDlg : public CDialog {
public:
    static constexpr UINT IDD = 10538;
    // DoModal's result for "Remove All" (the button's ID); the fields are not read then.
    static constexpr int kRemoveAll = 1054;
    enum Placement { kAfterFrame = 0, kBetweenAllFrames = 1 };

    explicit ABlendOptionsDlg(CWnd* parent = nullptr);

    // Lists "1" up to m_numberOfFrames; usable only while the placement is kAfterFrame.
    CComboBox m_frameList;
    int m_frameIndex = 0;     // the frame after which to insert, as a list index
    int m_framesToInsert = 1; // blended frames between two frames
    int m_placement = kAfterFrame;
    int m_numberOfFrames = 0; // entries of the frame list; set by the caller

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    void onPlacementClicked();
    void enableByPlacement(int placement);
};
