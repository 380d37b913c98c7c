// AFramePlacementDlg: what the edit tool's two frame-insertion dialogs share: new frames go
// after one frame chosen from a list, or between all frames (two radio buttons),
// and "Remove All" ends the dialog at once with kRemoveAll so that the caller removes the
// frames of its kind instead.
#pragma once

#include "mfc/CDataExchange.h"
#include "mfc/CDialog.h"

class AFramePlacementDlg : public CDialog {
public:
    // Controls both dialogs have.
    enum ControlId : int {
        kFrameList = 1000,
        kAfterFrameRadio = 1026,
        kBetweenAllFramesRadio = 1027,
    };
    // DoModal's result for "Remove All" (the button's ID); the fields are not read then.
    static constexpr int kRemoveAll = 1054;
    enum Placement {
        kAfterFrame = 0,
        kBetweenAllFrames = 1
    };

    // Lists "1" up to m_numberOfFrames; usable only while the placement is kAfterFrame.
    CComboBox m_frameList;
    int m_frameIndex = 0;  // the frame after which to insert, as a list index
    int m_placement = kAfterFrame;
    int m_numberOfFrames = 0;  // entries of the frame list; set by the caller

protected:
    AFramePlacementDlg(UINT templateId, CWnd* parent);

    BOOL OnInitDialog() override;
    // Exchanges the frame list, its choice and the placement.
    void DoDataExchange(CDataExchange* pDX) override;
    // Enables the controls that belong to placement; the frame list by default.
    virtual void enableByPlacement(int placement);

private:
    void onPlacementClicked();
};
