/*
 * Builds the in-memory templates and layouts of nine dialogs. Each maker lists its controls in tab
 * order, appends OK and Cancel, and registers one rect per control through layOut before returning
 * its template. registerDialogTemplates then registers every template once. A static initializer
 * calls it at module load, and explicit calls after that do nothing more.
 */
#include "ui/VxDialogTemplates.h"

#include "ui/ABlendOptionsDlg.h"
#include "ui/ADepthViewsOptionsDlg.h"
#include "ui/AFlattenOptionsDlg.h"
#include "ui/AInsertFramesDlg.h"
#include "ui/AMotionViewOptionsDlg.h"
#include "ui/AResizeOptionsDlg.h"
#include "ui/AVXOutputSettingsDlg.h"
#include "ui/AVXPitchTestDlg.h"
#include "ui/AViewOptDialog.h"

#include "mfc/DialogLayout.h"
#include "mfc/DialogTemplate.h"

#include <cassert>
#include <mutex>
#include <vector>

namespace vxdlg {
namespace {

using K = ControlKind;
// Every label shares this one ID, so labels are told apart only by their place in the control
// list, which is also their index into the rects.
constexpr int kLabel = IDC_STATIC;

// Places the template's controls, in their order, at rects (dialog units), so that a screen
// draws every label beside the field it names.
void layOut(const DialogTemplate& t, std::vector<DialogRect> rects)
{
    // Rects pair with controls by index, so the counts must match. A mismatch stops a debug build
    // here; with NDEBUG the assert compiles away.
    assert(rects.size() == t.controls.size());
    // The layout is registered under the template's dialog ID.
    AfxRegisterDialogLayout(t.id, std::move(rects));
}

// The two buttons that end every dialog; OK starts a group so radio groups before it end.
void addOkCancel(DialogTemplate& t)
{
    t.controls.push_back({IDOK, K::PushButton, "OK", kStyleGroup});
    t.controls.push_back({IDCANCEL, K::PushButton, "Cancel"});
}

// Printer resolution, lens pitch, a name, the width and the lens orientation, shared by the two
// settings dialogs that ask for a print before a package is made.
DialogTemplate printSettings(UINT id, const char* title, const char* nameLabel, int orientationBox)
{
    DialogTemplate t{id, title, {}};
    // The order is the tab order and the index into printSettingsPlaces: 11 controls, 11 rects.
    // The group style on "Vertical" starts the radio group that DDX_Radio counts from, so Vertical
    // is 0 and Horizontal is 1. The next control with the group style ends it.
    t.controls = {
        {kLabel, K::Static, nameLabel},
        {APrintSettingsDlg::kNameEdit, K::Edit},
        {kLabel, K::Static, "Printer Resolution (DPI):"},
        {APrintSettingsDlg::kResolutionEdit, K::Edit},
        {kLabel, K::Static, "Lens LPI:"},
        {APrintSettingsDlg::kLensLpiEdit, K::Edit},
        {kLabel, K::Static, "Output Width (inches):"},
        {APrintSettingsDlg::kOutputWidthEdit, K::Edit},
        {orientationBox, K::GroupBox, "Lens orientation"},
        {APrintSettingsDlg::kVerticalRadio, K::RadioButton, "Vertical", kStyleGroup},
        {APrintSettingsDlg::kHorizontalRadio, K::RadioButton, "Horizontal"},
    };
    return t;
}

// Where printSettings places its controls: a label and its field a row, the name's field the
// widest, and the orientation's two buttons side by side in their box below.
std::vector<DialogRect> printSettingsPlaces()
{
    // Each rect reads as left, top, width, height. A label sits 2 units below its field's top:
    // label 12..22 and field 10..24 both centre at 17, so the text lines up.
    return {{10, 12, 100, 10}, {115, 10, 100, 14}, {10, 30, 100, 10}, {115, 28, 60, 14},
            {10, 48, 100, 10}, {115, 46, 60, 14},  {10, 66, 100, 10}, {115, 64, 60, 14},
            {10, 86, 205, 28}, {20, 98, 70, 10},   {100, 98, 80, 10}};
}

// The place of OK and Cancel, side by side at the bottom right, top at y.
void placeOkCancelBelow(std::vector<DialogRect>& rects, int y)
{
    // OK spans 110..160, and Cancel 165..215 ends at the right edge of the name field (115 + 100).
    rects.push_back({110, y, 50, 14});
    rects.push_back({165, y, 50, 14});
}

DialogTemplate motionViewSettings()
{
    // The motion view asks only the shared fields.
    DialogTemplate t = printSettings(AMotionViewOptionsDlg::IDD, "Motion View Settings",
                                     "View name:", AMotionViewOptionsDlg::kOrientationBox);
    addOkCancel(t);
    std::vector<DialogRect> places = printSettingsPlaces();
    // The orientation box ends at 114 (86 + 28), so buttons at 124 leave a 10-unit gap.
    placeOkCancelBelow(places, 124);
    layOut(t, std::move(places));
    return t;
}

DialogTemplate renderSettings()
{
    DialogTemplate t = printSettings(AFlattenOptionsDlg::IDD, "Render Settings",
                                     "Package name:", AFlattenOptionsDlg::kOrientationBox);
    // The group style on this label closes the orientation's radio group before the count edit.
    t.controls.push_back({kLabel, K::Static, "Number of Views:", kStyleGroup});
    t.controls.push_back({AFlattenOptionsDlg::kNumberOfViewsEdit, K::Edit});
    addOkCancel(t);
    // The number of views after the orientation, as the tab goes.
    std::vector<DialogRect> places = printSettingsPlaces();
    // The count row starts at 124, below the box. OK at 146 is the field's bottom (122 + 14) plus
    // a 10-unit gap.
    places.push_back({10, 124, 100, 10});
    places.push_back({115, 122, 40, 14});
    placeOkCancelBelow(places, 146);
    layOut(t, std::move(places));
    return t;
}

DialogTemplate depthViewsSettings()
{
    using D = ADepthViewsOptionsDlg;
    // The near and far depths and the smoothing come after the count of views, in tab order.
    DialogTemplate t = printSettings(D::IDD, "Depth Views Settings", "View name:", D::kOrientationBox);
    t.controls.push_back({kLabel, K::Static, "Number of Views:", kStyleGroup});
    t.controls.push_back({D::kNumberOfViewsEdit, K::Edit});
    t.controls.push_back({kLabel, K::Static, "Near depth (inches):"});
    t.controls.push_back({D::kNearEdit, K::Edit});
    t.controls.push_back({kLabel, K::Static, "Far depth (inches):"});
    t.controls.push_back({D::kFarEdit, K::Edit});
    t.controls.push_back({D::kBlackNearCheck, K::CheckBox, "Black is near"});
    t.controls.push_back({kLabel, K::Static, "Smooth edges (pixels):"});
    t.controls.push_back({D::kSmoothEdit, K::Edit});
    addOkCancel(t);
    // The depth map's settings below the print's, a label and its field a row, as the tab goes.
    std::vector<DialogRect> places = printSettingsPlaces();
    // Three rows (views, near, far) each add a label and a field 2 units higher: six rects for six
    // controls.
    for (int y : {124, 142, 160}) {
        places.push_back({10, y, 100, 10});
        places.push_back({115, y - 2, 60, 14});
    }
    // The check box sits in the field column; the smoothing row follows at 196, and OK at 218 is
    // 194 + 14 + 10.
    places.push_back({115, 178, 100, 10});
    places.push_back({10, 196, 100, 10});
    places.push_back({115, 194, 60, 14});
    placeOkCancelBelow(places, 218);
    layOut(t, std::move(places));
    return t;
}

DialogTemplate blendOptions()
{
    // Seven controls plus OK and Cancel give nine rects. The group style on the frame list ends
    // the two-radio group, so DDX_Radio sees exactly two buttons.
    DialogTemplate t{ABlendOptionsDlg::IDD, "Blend Options", {}};
    t.controls = {
        {ABlendOptionsDlg::kBlendBox, K::GroupBox, "Blend"},
        {ABlendOptionsDlg::kAfterFrameRadio, K::RadioButton, "After frame", kStyleGroup},
        {ABlendOptionsDlg::kBetweenAllFramesRadio, K::RadioButton, "Between all frames"},
        {ABlendOptionsDlg::kFrameList, K::ComboBox, {}, kStyleGroup},
        {kLabel, K::Static, "Number of frames to insert:"},
        {ABlendOptionsDlg::kFramesToInsertEdit, K::Edit},
        {ABlendOptionsDlg::kRemoveAll, K::PushButton, "Remove All"},
    };
    // Remove All's rect is seventh, at the right below the other two, so OK (eighth) sits at the
    // top right and Cancel (ninth) under it.
    addOkCancel(t);
    // As the separators' dialog: the frame list beside "After frame", the buttons on the right.
    layOut(t, {{7, 7, 150, 46},
               {15, 20, 60, 10},
               {15, 36, 80, 10},
               {80, 18, 60, 14},
               {7, 64, 105, 10},
               {115, 62, 42, 14},
               {165, 48, 55, 14},
               {165, 7, 55, 14},
               {165, 24, 55, 14}});
    return t;
}

DialogTemplate separators()
{
    // Seventeen controls plus OK and Cancel give nineteen rects. The frames edit comes before the
    // separators edit, so frames show left of the colon and separators right, as "frames:sep"
    // reads.
    DialogTemplate t{AInsertFramesDlg::IDD, "Add/Remove Separators", {}};
    t.controls = {
        {AInsertFramesDlg::kWhereBox, K::GroupBox, "Where"},
        {AInsertFramesDlg::kAfterFrameRadio, K::RadioButton, "After frame", kStyleGroup},
        {AInsertFramesDlg::kBetweenAllFramesRadio, K::RadioButton, "Between all frames"},
        {AInsertFramesDlg::kFrameList, K::ComboBox, {}, kStyleGroup},
        {kLabel, K::Static, "Ratio (frames:sep):"},
        {AInsertFramesDlg::kRatioFramesEdit, K::Edit},
        {kLabel, K::Static, ":"},
        {AInsertFramesDlg::kRatioSeparatorsEdit, K::Edit},
        {AInsertFramesDlg::kColorBox, K::GroupBox, "Color"},
        {kLabel, K::Static, "R:"},
        {AInsertFramesDlg::kRedEdit, K::Edit},
        {kLabel, K::Static, "G:"},
        {AInsertFramesDlg::kGreenEdit, K::Edit},
        {kLabel, K::Static, "B:"},
        {AInsertFramesDlg::kBlueEdit, K::Edit},
        {AInsertFramesDlg::kSelectColorButton, K::PushButton, "Select..."},
        {AInsertFramesDlg::kRemoveAll, K::PushButton, "Remove All"},
    };
    // The colour box starts at 74, below the Where box's bottom at 69 (7 + 62).
    addOkCancel(t);
    // The ratio's two numbers either side of its colon, right of the label that names them.
    layOut(t, {{7, 7, 150, 62},
               {15, 20, 60, 10},
               {15, 36, 80, 10},
               {80, 18, 60, 14},
               {15, 52, 72, 10},
               {90, 50, 22, 14},
               {114, 52, 5, 10},
               {120, 50, 22, 14},
               {7, 74, 150, 52},
               {15, 90, 10, 10},
               {27, 88, 25, 14},
               {57, 90, 10, 10},
               {69, 88, 25, 14},
               {99, 90, 10, 10},
               {111, 88, 25, 14},
               {15, 106, 50, 14},
               {165, 48, 55, 14},
               {165, 7, 55, 14},
               {165, 24, 55, 14}});
    return t;
}

DialogTemplate resizeOptions()
{
    // Eight controls plus OK and Cancel give ten rects. The method combo is left empty here; the
    // dialog's start fills it.
    DialogTemplate t{AResizeOptionsDlg::IDD, "Resize options", {}};
    t.controls = {
        {kLabel, K::Static, "Width:"},
        {AResizeOptionsDlg::kWidthEdit, K::Edit},
        {kLabel, K::Static, "Pixels"},
        {kLabel, K::Static, "Height:"},
        {AResizeOptionsDlg::kHeightEdit, K::Edit},
        {kLabel, K::Static, "Pixels"},
        {kLabel, K::Static, "Method:"},
        {AResizeOptionsDlg::kMethodCombo, K::ComboBox},
    };
    addOkCancel(t);
    // Each row: a label, its field and the field's unit.
    layOut(t, {{10, 12, 40, 10},
               {55, 10, 60, 14},
               {120, 12, 30, 10},
               {10, 30, 40, 10},
               {55, 28, 60, 14},
               {120, 30, 30, 10},
               {10, 48, 40, 10},
               {55, 46, 95, 14},
               {160, 10, 50, 14},
               {160, 28, 50, 14}});
    return t;
}

DialogTemplate viewOptions()
{
    // The name is a static text that DDX_Text writes into, so it shows but cannot be typed. Six
    // controls plus the buttons give eight rects.
    DialogTemplate t{AViewOptDialog::IDD, "View Options", {}};
    t.controls = {
        {AViewOptDialog::kNameLabel, K::Static, "Name:"},
        {AViewOptDialog::kNameText, K::Static},
        {AViewOptDialog::kVisibleCheck, K::CheckBox, "Visible"},
        {AViewOptDialog::kDepthLabel, K::Static, "Depth:"},
        {AViewOptDialog::kDepthEdit, K::Edit},
        {AViewOptDialog::kDepthSpin, K::Spin},
    };
    addOkCancel(t);
    // The spin button hugs the depth's right edge, as an up-down control on its buddy does.
    layOut(t, {{10, 12, 35, 10},
               {50, 12, 105, 10},
               {50, 28, 60, 10},
               {10, 46, 35, 10},
               {50, 44, 60, 14},
               {110, 44, 10, 14},
               {165, 10, 50, 14},
               {165, 28, 50, 14}});
    return t;
}

DialogTemplate interlaceSettings()
{
    // The height and both size edits are read-only: showHeight and showSizes write them. The group
    // style on the save check ends the orientation's radio group. Twenty-eight controls plus OK
    // and Cancel give thirty rects.
    DialogTemplate t{AVXOutputSettingsDlg::IDD, "Interlace Settings", {}};
    t.controls = {
        {AVXOutputSettingsDlg::kWidthLabel, K::Static, "Output Width:"},
        {AVXOutputSettingsDlg::kOutputWidthEdit, K::Edit},
        {kLabel, K::Static, "inches"},
        {AVXOutputSettingsDlg::kHeightLabel, K::Static, "Output Height:"},
        {AVXOutputSettingsDlg::kOutputHeightEdit, K::Edit, {}, kStyleReadOnly},
        {kLabel, K::Static, "inches"},
        {AVXOutputSettingsDlg::kExactLpiLabel, K::Static, "Exact LPI:"},
        {AVXOutputSettingsDlg::kExactLpiEdit, K::Edit},
        {AVXOutputSettingsDlg::kResolutionLabel, K::Static, "Printer Resolution:"},
        {AVXOutputSettingsDlg::kResolutionEdit, K::Edit},
        {kLabel, K::Static, "DPI"},
        {AVXOutputSettingsDlg::kImageSizeLabel, K::Static, "Output Image Size:"},
        {AVXOutputSettingsDlg::kImageSizeEdit, K::Edit, {}, kStyleReadOnly},
        {AVXOutputSettingsDlg::kOrientationBox, K::GroupBox, "Lens orientation"},
        {AVXOutputSettingsDlg::kVerticalRadio, K::RadioButton, "Vertical", kStyleGroup},
        {AVXOutputSettingsDlg::kHorizontalRadio, K::RadioButton, "Horizontal"},
        {AVXOutputSettingsDlg::kSaveToTiffCheck, K::CheckBox, "Save to TIFF at", kStyleGroup},
        {AVXOutputSettingsDlg::kTiffResolutionEdit, K::Edit},
        {kLabel, K::Static, "DPI"},
        {AVXOutputSettingsDlg::kTiffSizeLabel, K::Static, "TIFF Size:"},
        {AVXOutputSettingsDlg::kTiffSizeEdit, K::Edit, {}, kStyleReadOnly},
        {AVXOutputSettingsDlg::kTiffPathEdit, K::Edit},
        {AVXOutputSettingsDlg::kBrowseButton, K::PushButton, "..."},
        {AVXOutputSettingsDlg::kProfileLabel, K::Static, "Printer Profile:"},
        {AVXOutputSettingsDlg::kProfilePathEdit, K::Edit},
        {AVXOutputSettingsDlg::kProfileBrowseButton, K::PushButton, "..."},
        {AVXOutputSettingsDlg::kIntentLabel, K::Static, "Rendering Intent:"},
        {AVXOutputSettingsDlg::kIntentCombo, K::ComboBox},
    };
    // Four rects per row over seven rows, plus the two buttons. The orientation box at x 175 spans
    // y 8..58, beside the first three rows.
    addOkCancel(t);
    // Each row: a label, its field and the field's unit; the orientation beside the first rows.
    layOut(t, {{10, 12, 70, 10},   {85, 10, 50, 14},   {140, 12, 30, 10},  {10, 30, 70, 10},
               {85, 28, 50, 14},   {140, 30, 30, 10},  {10, 48, 70, 10},   {85, 46, 50, 14},
               {10, 66, 70, 10},   {85, 64, 50, 14},   {140, 66, 30, 10},  {10, 84, 70, 10},
               {85, 82, 80, 14},   {175, 8, 80, 50},   {185, 22, 60, 10},  {185, 38, 60, 10},
               {10, 106, 70, 10},  {85, 104, 50, 14},  {140, 106, 30, 10}, {10, 124, 70, 10},
               {85, 122, 80, 14},  {10, 140, 200, 14}, {215, 140, 20, 14}, {10, 160, 70, 10},
               {85, 158, 125, 14}, {215, 158, 20, 14}, {10, 178, 70, 10},  {85, 176, 125, 14},
               {150, 198, 50, 14}, {205, 198, 50, 14}});
    return t;
}

DialogTemplate pitchTestSettings()
{
    // Twenty-two controls plus OK and Cancel give twenty-four rects: six rows of four.
    DialogTemplate t{AVXPitchTestDlg::IDD, "Pitch Test Settings", {}};
    t.controls = {
        {kLabel, K::Static, "Output TIFF file name:"},
        {AVXPitchTestDlg::kOutputFileEdit, K::Edit},
        {AVXPitchTestDlg::kBrowseButton, K::PushButton, "..."},
        {kLabel, K::Static, "Printer DPI:"},
        {AVXPitchTestDlg::kPrinterDpiEdit, K::Edit},
        {kLabel, K::Static, "Output TIFF DPI:"},
        {AVXPitchTestDlg::kOutputDpiEdit, K::Edit},
        {kLabel, K::Static, "First strip LPI:"},
        {AVXPitchTestDlg::kFirstLpiEdit, K::Edit},
        {kLabel, K::Static, "Increment of LPI:"},
        {AVXPitchTestDlg::kIncrementEdit, K::Edit},
        {kLabel, K::Static, "Number of strips:"},
        {AVXPitchTestDlg::kStripsEdit, K::Edit},
        {kLabel, K::Static, "Strip width:"},
        {AVXPitchTestDlg::kStripWidthEdit, K::Edit},
        {kLabel, K::Static, "inches"},
        {kLabel, K::Static, "Strip height:"},
        {AVXPitchTestDlg::kStripHeightEdit, K::Edit},
        {kLabel, K::Static, "inches"},
        {kLabel, K::Static,
         "Strip width and height are in inches. The print is one strip wide; each strip is one "
         "LPI value, labelled with it."},
        {AVXPitchTestDlg::kMidlinesCheck, K::CheckBox, "Produce midlines only"},
        {AVXPitchTestDlg::kRleCheck, K::CheckBox, "Bitmap RLE format"},
    };
    // The note's box is 260 wide and 20 high, room for its text on two lines.
    addOkCancel(t);
    // Each row: a label, its field and its unit; the note below the fields wraps in its box.
    layOut(t, {{10, 12, 85, 10},   {100, 10, 145, 14},  {250, 10, 20, 14},  {10, 30, 85, 10},
               {100, 28, 50, 14},  {10, 48, 85, 10},    {100, 46, 50, 14},  {10, 66, 85, 10},
               {100, 64, 50, 14},  {10, 84, 85, 10},    {100, 82, 50, 14},  {10, 102, 85, 10},
               {100, 100, 50, 14}, {10, 120, 85, 10},   {100, 118, 50, 14}, {155, 120, 30, 10},
               {10, 138, 85, 10},  {100, 136, 50, 14},  {155, 138, 30, 10}, {10, 158, 260, 20},
               {10, 184, 110, 10}, {130, 184, 100, 10}, {165, 202, 50, 14}, {220, 202, 50, 14}});
    return t;
}

// While the module is loaded its layouts are known, as its resources are.
const bool g_registered = (registerDialogTemplates(), true);

}  // namespace

void registerDialogTemplates()
{
    // A function-local once_flag makes the static-initializer call and any later calls register
    // the templates a single time, even from several threads.
    static std::once_flag once;
    std::call_once(once, [] {
        // Each maker registers its layout inside itself, so the layout is known before its
        // template is registered here.
        for (DialogTemplate (*make)() :
             {motionViewSettings, renderSettings, depthViewsSettings, blendOptions, separators, resizeOptions,
              viewOptions, interlaceSettings, pitchTestSettings})
            AfxRegisterDialogTemplate(make());
    });
}

}  // namespace vxdlg
