#include "ui/VxDialogTemplates.h"

#include "ui/ABlendOptionsDlg.h"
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

DialogTemplate blendOptions()
{
    DialogTemplate t{ABlendOptionsDlg::IDD, "Blend Options", {}};
    t.controls = {
        {1055, K::GroupBox, "Blend"},
        {1026, K::RadioButton, "After frame", kStyleGroup},
        {1027, K::RadioButton, "Between all frames"},
        {1000, K::ComboBox, {}, kStyleGroup},
        {kLabel, K::Static, "Number of frames to insert:"},
        {1029, K::Edit},
        {1054, K::PushButton, "Remove All"},
    };
    addOkCancel(t);
    return t;
}

DialogTemplate separators()
{
    DialogTemplate t{AInsertFramesDlg::IDD, "Add/Remove Separators", {}};
    t.controls = {
        {1057, K::GroupBox, "Where"},
        {1026, K::RadioButton, "After frame", kStyleGroup},
        {1027, K::RadioButton, "Between all frames"},
        {1000, K::ComboBox, {}, kStyleGroup},
        {kLabel, K::Static, "Ratio (frames:sep):"},
        {1030, K::Edit},
        {kLabel, K::Static, ":"},
        {1029, K::Edit},
        {1058, K::GroupBox, "Color"},
        {kLabel, K::Static, "R:"},
        {1036, K::Edit},
        {kLabel, K::Static, "G:"},
        {1037, K::Edit},
        {kLabel, K::Static, "B:"},
        {1038, K::Edit},
        {1035, K::PushButton, "Select..."},
        {1054, K::PushButton, "Remove All"},
    };
    addOkCancel(t);
    return t;
}

DialogTemplate resizeOptions()
{
    DialogTemplate t{AResizeOptionsDlg::IDD, "Resize options", {}};
    t.controls = {
        {kLabel, K::Static, "Width:"},  {1159, K::Edit},     {kLabel, K::Static, "Pixels"},
        {kLabel, K::Static, "Height:"}, {1160, K::Edit},     {kLabel, K::Static, "Pixels"},
        {kLabel, K::Static, "Method:"}, {1158, K::ComboBox},
    };
    addOkCancel(t);
    return t;
}

DialogTemplate viewOptions()
{
    DialogTemplate t{AViewOptDialog::IDD, "View Options", {}};
    t.controls = {
        {1045, K::Static, "Name:"},  {1046, K::Static}, {1044, K::CheckBox, "Visible"},
        {1047, K::Static, "Depth:"}, {1048, K::Edit},   {1049, K::Spin},
    };
    addOkCancel(t);
    return t;
}

DialogTemplate interlaceSettings()
{
    DialogTemplate t{AVXOutputSettingsDlg::IDD, "Interlace Settings", {}};
    t.controls = {
        {1061, K::Static, "Output Width:"},
        {1159, K::Edit},
        {kLabel, K::Static, "inches"},
        {1062, K::Static, "Output Height:"},
        {1160, K::Edit, {}, kStyleReadOnly},
        {kLabel, K::Static, "inches"},
        {1063, K::Static, "Exact LPI:"},
        {1003, K::Edit},
        {1064, K::Static, "Printer Resolution:"},
        {1080, K::Edit},
        {kLabel, K::Static, "DPI"},
        {1065, K::Static, "Output Image Size:"},
        {1017, K::Edit, {}, kStyleReadOnly},
        {1066, K::GroupBox, "Lens orientation"},
        {1039, K::RadioButton, "Vertical", kStyleGroup},
        {1027, K::RadioButton, "Horizontal"},
        {1030, K::CheckBox, "Save to TIFF at", kStyleGroup},
        {1051, K::Edit},
        {kLabel, K::Static, "DPI"},
        {1067, K::Static, "TIFF Size:"},
        {1052, K::Edit, {}, kStyleReadOnly},
        {1031, K::Edit},
        {1001, K::PushButton, "..."},
    };
    addOkCancel(t);
    return t;
}

DialogTemplate pitchTestSettings()
{
    DialogTemplate t{AVXPitchTestDlg::IDD, "Pitch Test Settings", {}};
    t.controls = {
        {kLabel, K::Static, "Output TIFF file name:"},
        {1081, K::Edit},
        {1001, K::PushButton, "..."},
        {kLabel, K::Static, "Printer DPI:"},
        {1080, K::Edit},
        {kLabel, K::Static, "Output TIFF DPI:"},
        {1051, K::Edit},
        {kLabel, K::Static, "First strip LPI:"},
        {1092, K::Edit},
        {kLabel, K::Static, "Increment of LPI:"},
        {1094, K::Edit},
        {kLabel, K::Static, "Number of strips:"},
        {1095, K::Edit},
        {kLabel, K::Static, "Strip width:"},
        {1096, K::Edit},
        {kLabel, K::Static, "inches"},
        {kLabel, K::Static, "Strip height:"},
        {1097, K::Edit},
        {kLabel, K::Static, "inches"},
        {kLabel, K::Static,
         "Strip width and height are in inches. The print is one strip wide; each strip is one "
         "LPI value, labelled with it."},
        {1093, K::CheckBox, "Produce midlines only"},
        {10988, K::CheckBox, "Bitmap RLE format"},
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
        for (DialogTemplate (*make)() : {motionViewSettings, renderSettings, blendOptions, separators,
                                         resizeOptions, viewOptions, interlaceSettings, pitchTestSettings})
            AfxRegisterDialogTemplate(make());
    });
}

}  // namespace vxdlg
