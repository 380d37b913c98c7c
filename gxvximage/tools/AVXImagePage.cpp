/*
 * Keeps a model of the page's controls as ControlState entries in a map keyed by control ID, and
 * moves data between that model, the tool (through AVXImageFrameActions) and the tool's target
 * image. updatePageFromTool reads the image's frame count, current frame and apply-to-all flag
 * into the controls and decides which buttons can be used. updateToolFromPage reads the controls
 * back through DoDataExchange(true) and writes them to the image. Each user* call checks that its
 * control is enabled, changes the control's state and then runs the matching on* handler; most
 * handlers forward to the tool and refresh the page. The interlace handler fills a dialog from the
 * image's production params, reopens it until the user cancels or enters usable settings, then
 * applies them and can write a TIFF, all between the tool's pre- and post-change calls.
 */
#include "tools/AVXImagePage.h"

#include "image/AVXImage.h"
#include "image/AVXProductionParams.h"
#include "base/VxStringIds.h"
#include "ui/VxSettingsCheck.h"

#include "color/ColorProfile.h"
#include "host/core/AFilePath.h"
#include "host/progress/AProgressReporter.h"
#include "host/tools/ATool.h"

#include "mfc/AfxMessageBox.h"
#include "ui/VxFailureBox.h"

#include <cmath>

AVXImagePage::AVXImagePage(ATool* tool, AVXImageFrameActions* actions)
    : APropertyPage(tool, IDD), m_actions(actions)
{
    // One row per control. state() creates the map entry on first use, so after the loop every
    // listed ID has its kind and caption.
    const struct {
        int id;
        ControlKind kind;
        const char* text;
    } layout[] = {
        {kSeparatorButton, ControlKind::PushButton, "Separator..."},
        {kBlendButton, ControlKind::PushButton, "Blend..."},
        {kSpeedSlider, ControlKind::Custom, ""},
        {kAddVectorsButton, ControlKind::PushButton, "Add Vectors"},
        {kStopPreviewButton, ControlKind::PushButton, ""},
        {kStartPreviewButton, ControlKind::PushButton, ""},
        {kFrameLabel, ControlKind::Static, "Frame:"},
        {kFrameList, ControlKind::ComboBox, ""},
        {kApplyToAllCheck, ControlKind::CheckBox, "All"},
        {kInterlaceSettingsButton, ControlKind::PushButton, ""},
    };
    for (const auto& item : layout) {
        ControlState& control = state(item.id);
        control.id = item.id;
        control.kind = item.kind;
        control.text = item.text;
    }
    // Only the slider has a range; OnInitDialog sets it again before placing the thumb.
    ControlState& slider = state(kSpeedSlider);
    slider.lower = kSliderMin;
    slider.upper = kSliderMax;
}

AVXImagePage::~AVXImagePage() = default;

AVXImage* AVXImagePage::image() const
{
    // Null when there is no actions object or the tool has no target image; handlers that need the
    // image return early on null.
    return m_actions ? m_actions->getTargetImage() : nullptr;
}

BOOL AVXImagePage::OnInitDialog()
{
    // Pushes the stored frame index and check state into the controls before the icons and slider
    // are set up.
    DoDataExchange(false);
    m_icons[kStartPreviewButton] = kStartPreviewIcon;
    m_icons[kStopPreviewButton] = kStopPreviewIcon;
    m_icons[kInterlaceSettingsButton] = kInterlaceSettingsIcon;
    ControlState& slider = state(kSpeedSlider);
    slider.lower = kSliderMin;
    slider.upper = kSliderMax;
    // The tool keeps frames a second and the slider keeps tenths, so a rate of 2.5 gives 25. The
    // int() cast truncates, so 2.57 also gives 25. Without actions the slider starts at 5.
    slider.position = m_actions ? int(m_actions->getPreviewRate() * 10.0) : kSliderMin;
    return TRUE;
}

void AVXImagePage::DoDataExchange(bool saveAndValidate)
{
    ControlState& list = state(kFrameList);
    ControlState& all = state(kApplyToAllCheck);
    if (saveAndValidate) {
        // Save direction: the list's selection goes straight into m_frameIndex, CB_ERR included.
        m_frameIndex = list.selection;
        m_applyToAll = all.check == BST_CHECKED ? 1 : 0;
    } else {
        // Load direction: an index outside the entries becomes CB_ERR, so the list shows no
        // choice. For example, index 3 with three entries (0..2) selects nothing.
        list.selection = m_frameIndex >= 0 && m_frameIndex < int(list.entries.size()) ? m_frameIndex : CB_ERR;
        all.check = m_applyToAll ? BST_CHECKED : BST_UNCHECKED;
    }
}

void AVXImagePage::updatePageFromTool()
{
    AVXImage* target = image();
    if (!target)
        return;
    ControlState& list = state(kFrameList);
    // Rebuilds the list from scratch with 1-based labels: a 4-frame image lists "1" to "4" at
    // indices 0..3, and a frameless image leaves the list empty.
    list.entries.clear();
    for (int frame = 1; frame <= target->getNumberOfFrames(); ++frame)
        list.entries.push_back(std::to_string(frame));
    m_frameIndex = target->getCurrentFrame();
    m_applyToAll = target->isApplyToAll() ? 1 : 0;
    // Must follow the rebuild, because DoDataExchange checks the index against the new entry
    // count.
    DoDataExchange(false);

    // m_actions is non-null here, since image() has just returned an image through it.
    const bool previewing = m_actions->isPreviewRunning();
    const bool editable = !previewing && !target->isLocked();
    // Blend and Separator need a plain package and at least two frames. Like Add Vectors, they are
    // off while previewing or while the image is locked.
    const bool framesEditable =
        editable && target->getPackageType() == AVXImage::kPackagePlain && target->getNumberOfFrames() >= 2;
    // Exactly one of start and stop preview can be used at any time.
    enable(kStartPreviewButton, !previewing);
    enable(kStopPreviewButton, previewing);
    enable(kAddVectorsButton, editable);
    enable(kBlendButton, framesEditable);
    enable(kSeparatorButton, framesEditable);
    // The base page updates last, after this page's controls are settled.
    APropertyPage::updatePageFromTool();
}

int AVXImagePage::updateToolFromPage()
{
    // The base page decides first; if it refuses, nothing reaches the image and 0 is returned.
    if (!APropertyPage::updateToolFromPage())
        return 0;
    AVXImage* target = image();
    // Having no image is not a refusal, so the page still reports 1.
    if (!target)
        return 1;
    DoDataExchange(true);
    target->setCurrentFrame(m_frameIndex);
    target->setApplyToAll(m_applyToAll);
    // Asks the owning tool to redraw its selection after the image's frame and flag change.
    getOwner()->redrawSelection(1);
    return 1;
}

const ControlState* AVXImagePage::control(int id) const
{
    // Null for an ID that state() never touched. Unlike state(), this lookup never adds an entry.
    auto found = m_controls.find(id);
    return found == m_controls.end() ? nullptr : &found->second;
}

bool AVXImagePage::isEnabled(int id) const
{
    const ControlState* c = control(id);
    // The control must exist, be enabled and be visible, so an unknown ID counts as unusable.
    return c && c->enabled && c->visible;
}

unsigned AVXImagePage::buttonIcon(int id) const
{
    auto found = m_icons.find(id);
    // 0 means no icon; only the two preview buttons and the interlace button get one, in
    // OnInitDialog.
    return found == m_icons.end() ? 0 : found->second;
}

AString AVXImagePage::getToolTipText(int id) const
{
    switch (id) {
    case kStartPreviewButton:
    case kStopPreviewButton:
    case kInterlaceSettingsButton:
    case kApplyToAllCheck:
        // These four control IDs double as string-resource IDs for their tooltips.
        return AString::loadString(unsigned(id));
    default:
        return AString();
    }
}

bool AVXImagePage::userSelectFrame(int index)
{
    ControlState& list = state(kFrameList);
    // Refused for a disabled list or an index outside the entries; an empty list refuses every
    // index.
    if (!isEnabled(kFrameList) || index < 0 || index >= int(list.entries.size()))
        return false;
    list.selection = index;
    // Choosing a frame pushes it to the image at once, together with the current state of "All".
    onFrameSelChange();
    return true;
}

bool AVXImagePage::userCheckApplyToAll(bool checked)
{
    if (!isEnabled(kApplyToAllCheck))
        return false;
    // The check box has no handler: the image hears of it with the next frame choice.
    state(kApplyToAllCheck).check = checked ? BST_CHECKED : BST_UNCHECKED;
    return true;
}

bool AVXImagePage::userMoveSlider(int position)
{
    ControlState& slider = state(kSpeedSlider);
    if (!isEnabled(kSpeedSlider))
        return false;
    // Out-of-range positions are pinned before the rate is passed on: 150 becomes 100 and 0
    // becomes 5.
    slider.position = std::clamp(position, slider.lower, slider.upper);
    onHScroll();
    return true;
}

bool AVXImagePage::userClick(int id)
{
    if (!isEnabled(id))
        return false;
    switch (id) {
    case kStartPreviewButton:
        onStartPreview();
        break;
    case kStopPreviewButton:
        onStopPreview();
        break;
    case kAddVectorsButton:
        onAddVectors();
        break;
    case kBlendButton:
        onBlend();
        break;
    case kSeparatorButton:
        onSeparator();
        break;
    case kInterlaceSettingsButton:
        onInterlaceSettings();
        break;
    case kApplyToAllCheck: {
        ControlState& all = state(kApplyToAllCheck);
        // A click flips the check whatever its current state.
        all.check = all.check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
        break;
    }
    default:
        // Usable controls with no click action, such as the frame list or the slider, report
        // false.
        return false;
    }
    return true;
}

void AVXImagePage::onFrameSelChange()
{
    updateToolFromPage();
}

void AVXImagePage::onHScroll()
{
    // Converts tenths back to a rate: position 25 gives 2.5 frames a second.
    m_actions->setPreviewRate(state(kSpeedSlider).position * 0.1);
}

void AVXImagePage::onStartPreview()
{
    m_actions->startPreview();
    // The refresh swaps which preview button can be used and turns off the editing buttons.
    updatePageFromTool();
}

void AVXImagePage::onStopPreview()
{
    m_actions->stopPreview();
    updatePageFromTool();
}

void AVXImagePage::onAddVectors()
{
    // The page is not refreshed afterwards.
    m_actions->addVectors();
}

void AVXImagePage::onBlend()
{
    m_actions->insertBlendedFrames();
    // Inserting frames changes the frame count, so the refresh rebuilds the frame list and the
    // button states.
    updatePageFromTool();
}

void AVXImagePage::onSeparator()
{
    m_actions->insertSeparatorFrames();
    updatePageFromTool();
}

void AVXImagePage::onInterlaceSettings()
{
    AVXImage* target = image();
    if (!target)
        return;
    // The dialog is filled from the image's current params.
    AVXProductionParams params;
    target->getProductionParams(params);

    // The dialog is a member, so fields not set below, such as m_saveToTiff, keep the values from
    // its last use.
    AVXOutputSettingsDlg& dlg = m_interlaceDlg;
    dlg.m_outputWidth = params.m_width;
    dlg.m_printerResolution = params.m_dpi;
    dlg.m_exactLpi = params.m_lpi;
    dlg.m_tiffResolution = params.m_dpi;
    dlg.m_orientation =
        params.m_horizontalFlip ? AVXOutputSettingsDlg::kHorizontal : AVXOutputSettingsDlg::kVertical;
    AFilePath tiffPath = target->getFilePath();
    // With no file path the TIFF name is output.tif; otherwise the image's path with its extension
    // replaced, e.g. pic.abc gives pic.tif.
    if (tiffPath.IsEmpty()) {
        dlg.m_tiffPath = "output.tif";
    } else {
        tiffPath.stripExtension();
        dlg.m_tiffPath = tiffPath.str() + ".tif";
    }
    // The product of barCount(m_marks) and m_marksHeight: 3 and 0.25 give 0.75.
    dlg.m_marksInches = vx_doz::barCount(params.m_marks) * params.m_marksHeight;
    dlg.m_printerProfile = params.m_outputProfile.str();
    dlg.m_renderingIntent = params.m_renderingIntent;
    dlg.m_aspectRatio =
        target->getWidth() > 0 ? double(target->getHeight()) / double(target->getWidth()) : 0.0;
    AVXProductionParams chosen = params;
    for (;;) {
        if (dlg.DoModal() != IDOK)
            return;
        // Each pass restarts from the image's params, so fields the dialog does not show keep
        // their values, and rotation is reset to 0.
        chosen = params;
        chosen.m_width = dlg.m_outputWidth;
        chosen.m_dpi = dlg.m_printerResolution;
        chosen.m_lpi = dlg.m_exactLpi;
        chosen.m_rotate = 0;
        chosen.m_horizontalFlip = dlg.m_orientation == AVXOutputSettingsDlg::kHorizontal ? 1 : 0;
        chosen.m_outputProfile = AString(dlg.m_printerProfile);
        // A negative intent, such as no choice made, is stored as 0.
        chosen.m_renderingIntent = dlg.m_renderingIntent < 0 ? 0 : dlg.m_renderingIntent;
        chosen.m_confirmedByUser = 1;
        // The image refuses settings it cannot print with, and a TIFF would then be made with
        // the old ones as if all were well: the user corrects them or cancels.
        std::string why = chosen.whyUnusable();
        // The loop ends only when the params report no problem and either no profile is named or
        // the named profile loads without a reason. Otherwise why holds the first problem found,
        // and the dialog reopens with the user's entries.
        if (why.empty() && (dlg.m_printerProfile.empty() ||
                            (why = ColorProfile::fromFile(dlg.m_printerProfile).reason()).empty()))
            break;
        showUnusableSettings(dlg, why);
    }

    ATool* tool = getOwner();
    // The parameter change and any TIFF output happen between the tool's pre- and post-change
    // calls.
    tool->preChangeObject(0, nullptr);
    target->onSetProductionParams(chosen);
    if (dlg.m_saveToTiff) {
        // A failed write is reported only if the user did not cancel it through the progress
        // reporter.
        AProgressReporter progress(1, 1, 0u, nullptr);
        if (!target->interlaceToTIFF(AFilePath(dlg.m_tiffPath), dlg.m_tiffResolution, &progress) &&
            !progress.checkCancel())
            showFailure(AString::loadString(vxres::kFailedToInterlace), target->getLastErrorText());
    }
    // Runs even when the TIFF fails, because the new params have already been applied.
    tool->postChangeObject(AString::loadString(vxres::kChange), 0, 1);
}
