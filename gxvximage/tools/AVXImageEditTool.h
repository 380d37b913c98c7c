// AVXImageEditTool: the edit tool of the 3D image. While it is the current tool its page
// (AVXImagePage) shows the selected 3D image, and the page's buttons call the operations here:
// separator and repeated frames, blended in-between frames, taking those out again, burning the
// vector objects that lie over the image into its frames, and a timed preview that plays the
// frames. Every change to the image is one undo step of the document.
#pragma once

#include "base/VxClassIdentity.h"
#include "tools/AVXImagePage.h"
#include "ui/ABlendOptionsDlg.h"
#include "ui/AInsertFramesDlg.h"

#include "host/tools/ARubberTool.h"

class ABitmap;
class AVXImage;

class AVXImageEditTool : public ARubberTool, public AVXImageFrameActions {
public:
    static constexpr int kClassVersion = 60;
    static constexpr unsigned kCommandId = 52142;
    static constexpr double kDefaultPreviewRate = 5.0;

    // What the tool tells the user when it refuses; the operations that change nothing say
    // nothing.
    static constexpr const char* kFixedFramesMessage =
        "The frames of a 3D image with depth cannot be inserted or removed.";
    static constexpr const char* kLockedMessage = "The 3D image is locked; its frames cannot be changed.";
    static constexpr const char* kNoFrameChosenMessage = "Please choose a frame after which to insert.";
    static constexpr const char* kDifferentSizesMessage =
        "The frames to blend have different sizes (in pixels) or colour modes.";
    static constexpr const char* kLastFrameMessage = "The last frame of a 3D image cannot be removed.";
    static constexpr const char* kNotEnoughMemoryMessage = "Not enough memory for the new frames.";

    AVXImageEditTool();
    ~AVXImageEditTool() override;

    // --- Identity ---------------------------------------------------------------------------
    VX_CLASS_IDENTITY(0, 0)
    int getVersion() const override { return kClassVersion; }

    // --- Tool events ------------------------------------------------------------------------
    int isValid() override { return 1; }
    // Both find the target: the one selected object, when it is a 3D image.
    int onToolStart() override;
    void onSelectionChange() override;
    // Forgets the target (a running preview then does nothing).
    int onToolEnd() override;
    int onToolAbort() override { return 1; }
    int onButtonDown(const AFPoint& where, unsigned flags) override;
    // A preview tick: the next frame (after the last, the first), the page refreshed.
    int onTimer(int timerId) override;
    int hitTest(const AFPoint& where) override { return ARubberTool::hitTest(where); }

    // --- Operations of the page -------------------------------------------------------------
    AVXImage* getTargetImage() const override { return m_target; }
    // "Add/Remove Separators": separators of one colour (and repetitions of frames) after one
    // frame or between all frames. 1 done or cancelled; 0 refused, failed or stopped by the
    // user, and then the image is as it was.
    int insertSeparatorFrames() override;
    // "Blend Options": frames blended between neighbours. Results as insertSeparatorFrames.
    int insertBlendedFrames() override;
    // Removes the frames marked as separators (separators != 0) or as blends, as one undo step.
    int removeMarkedFrames(int separators);
    // Burns the visible objects that lie over the image (above it in the drawing order) into
    // its frames and takes them out of the document: two undo steps.
    int addVectors() override;
    // The timed preview, at previewRate frames a second.
    int startPreview() override;
    int stopPreview() override;
    bool isPreviewRunning() const override { return isTimerRunning(0); }
    // Rates that are not positive are ignored; a running preview takes the new rate at once.
    int setPreviewRate(double rate) override;
    double getPreviewRate() const override { return m_previewRate; }
    // The preview's timer interval for the current rate, in milliseconds.
    unsigned previewInterval() const;

    // The two dialogs, whose entries are offered again at the next use.
    AInsertFramesDlg& insertFramesDialog() { return m_insertFramesDlg; }
    ABlendOptionsDlg& blendOptionsDialog() { return m_blendOptionsDlg; }

private:
    void findTarget();
    void refreshPage();
    // Shows why the target's frames cannot be changed; false when they can.
    bool refuseFrameEdit() const;
    // The frame list index offered in the dialogs: the current frame, or the one before the
    // last.
    int offeredFrameIndex() const;
    // Shows a frame insertion dialog for the target. True to go on with its fields; otherwise
    // `result` is what the caller returns (0 refused, 1 cancelled or "Remove All" done, which
    // removes the marked frames of kind `separators`).
    bool askPlacement(AFramePlacementDlg& dlg, int separators, int& result);

    AInsertFramesDlg m_insertFramesDlg;
    ABlendOptionsDlg m_blendOptionsDlg;
    AVXImage* m_target = nullptr;
    double m_previewRate = kDefaultPreviewRate;
};
