// AVXImagePage: the page the 3D image edit tool shows beside the document. It lets the user
// pick the frame the image shows, choose whether changes reach all frames, play the frames at a
// chosen speed, burn vector objects into the frames, insert blended frames and separators, and
// open the interlace settings. Nearly every button forwards to the tool; the page decides which
// controls can be used and carries the frame choice between the tool and the image.
//
// The page is modeless and lives with its tool: its controls keep their state between uses.
// The host (or a test) plays the user through the user* calls, which refuse, as a real page
// would, a control that is disabled.
#pragma once

#include "ui/AVXOutputSettingsDlg.h"

#include "host/controls/APropertyPage.h"
#include "host/core/AString.h"

#include "mfc/CWnd.h"

#include <map>
#include <string>
#include <vector>

class AVXImage;
class ATool;

// What the page asks of the tool that shows it. The tool implements it, so the page knows no
// more of the tool than these calls and the tool's header is the only one that names both.
class AVXImageFrameActions {
public:
    virtual AVXImage* getTargetImage() const = 0;
    virtual double getPreviewRate() const = 0;
    virtual int setPreviewRate(double rate) = 0;
    virtual bool isPreviewRunning() const = 0;
    virtual int startPreview() = 0;
    virtual int stopPreview() = 0;
    virtual int addVectors() = 0;
    virtual int insertBlendedFrames() = 0;
    virtual int insertSeparatorFrames() = 0;

protected:
    ~AVXImageFrameActions() = default;
};

class AVXImagePage : public APropertyPage {
public:
    static constexpr unsigned IDD = 10508;
    enum ControlId : int {
        kFrameList = 1000,
        kAddVectorsButton = 1001,
        kFrameLabel = 1002,
        kSpeedSlider = 1007,
        kSeparatorButton = 1025,
        kBlendButton = 1053,
        kStartPreviewButton = 12484,
        kStopPreviewButton = 12485,
        kInterlaceSettingsButton = 12486,
        kApplyToAllCheck = 12488,
    };
    static constexpr unsigned kStartPreviewIcon = 10653;
    static constexpr unsigned kStopPreviewIcon = 10654;
    static constexpr unsigned kInterlaceSettingsIcon = 10657;
    // The slider shows tenths of frames a second.
    static constexpr int kSliderMin = 5;
    static constexpr int kSliderMax = 100;

    // tool and actions are the same object, seen as the host's tool and as the page's owner.
    AVXImagePage(ATool* tool, AVXImageFrameActions* actions);
    ~AVXImagePage() override;

    // --- Page life --------------------------------------------------------------------------
    // Icons, the slider's range and its position from the tool's preview rate.
    BOOL OnInitDialog();
    // Shows the tool's image: its frames, current frame and apply-to-all setting, and which
    // controls can be used. Nothing changes while the tool has no image.
    void updatePageFromTool() override;
    // Hands the chosen frame and the apply-to-all setting to the image; 1 when taken.
    int updateToolFromPage() override;

    // --- What the user does; false, with nothing done, when the control cannot be used -----
    bool userSelectFrame(int index);
    bool userCheckApplyToAll(bool checked);
    bool userMoveSlider(int position);
    bool userClick(int id);

    // --- What the user sees -----------------------------------------------------------------
    const ControlState* control(int id) const;
    bool isEnabled(int id) const;
    unsigned buttonIcon(int id) const;
    // The tooltip of a control: the module string of its ID, empty when it has none.
    AString getToolTipText(int id) const;
    AVXOutputSettingsDlg& interlaceSettingsDialog() { return m_interlaceDlg; }

    // The frame list's selected index, and the "All" check box.
    int m_frameIndex = 0;
    int m_applyToAll = 0;

protected:
    // Moves the frame index and the check box between the members and the controls.
    void DoDataExchange(bool saveAndValidate);

private:
    AVXImage* image() const;
    ControlState& state(int id) { return m_controls[id]; }
    void enable(int id, bool on) { state(id).enabled = on; }

    void onFrameSelChange();
    void onHScroll();
    void onStartPreview();
    void onStopPreview();
    void onAddVectors();
    void onBlend();
    void onSeparator();
    void onInterlaceSettings();

    AVXImageFrameActions* m_actions;
    std::map<int, ControlState> m_controls;
    std::map<int, unsigned> m_icons;
    AVXOutputSettingsDlg m_interlaceDlg;
};
