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

#include "mfc/DialogTemplate.h"

#include <mutex>

namespace vxdlg {
namespace {

using K = ControlKind;
constexpr int kLabel = IDC_STATIC;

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

DialogTemplate motionViewSettings()
{
    DialogTemplate t = printSettings(AMotionViewOptionsDlg::IDD, "Motion View Settings",
                                     "View name:", AMotionViewOptionsDlg::kOrientationBox);
    addOkCancel(t);
    return t;
}

DialogTemplate renderSettings()
{
    DialogTemplate t = printSettings(AFlattenOptionsDlg::IDD, "Render Settings",
                                     "Package name:", AFlattenOptionsDlg::kOrientationBox);
    t.controls.push_back({kLabel, K::Static, "Number of Views:", kStyleGroup});
    t.controls.push_back({AFlattenOptionsDlg::kNumberOfViewsEdit, K::Edit});
    addOkCancel(t);
    return t;
}

DialogTemplate depthViewsSettings()
{
    using D = ADepthViewsOptionsDlg;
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
    return t;
}

DialogTemplate blendOptions()
{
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
    addOkCancel(t);
    return t;
}

DialogTemplate separators()
{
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
    addOkCancel(t);
    return t;
}

DialogTemplate resizeOptions()
{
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
    return t;
}

DialogTemplate viewOptions()
{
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
    return t;
}

DialogTemplate interlaceSettings()
{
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
    addOkCancel(t);
    return t;
}

DialogTemplate pitchTestSettings()
{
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
    addOkCancel(t);
    return t;
}

// While the module is loaded its layouts are known, as its resources are.
const bool g_registered = (registerDialogTemplates(), true);

}  // namespace

void registerDialogTemplates()
{
    static std::once_flag once;
    std::call_once(once, [] {
        for (DialogTemplate (*make)() :
             {motionViewSettings, renderSettings, depthViewsSettings, blendOptions, separators, resizeOptions,
              viewOptions, interlaceSettings, pitchTestSettings})
            AfxRegisterDialogTemplate(make());
    });
}

}  // namespace vxdlg
