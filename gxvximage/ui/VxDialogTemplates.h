// The module's dialog layouts, registered with the dialog framework while the module is loaded
// (as Windows finds dialog resources in the module). Each dialog class opens its layout by the
// resource ID below.
#pragma once

#include "mfc/AfxTypes.h"

namespace vxdlg {

inline constexpr UINT kMotionViewSettings = 10511;
inline constexpr UINT kPitchTestSettings = 10512;
inline constexpr UINT kResizeOptions = 10513;
inline constexpr UINT kInterlaceSettings = 10515;
inline constexpr UINT kSeparators = 10525;
inline constexpr UINT kViewOptions = 10532;
inline constexpr UINT kRenderSettings = 10533;
inline constexpr UINT kBlendOptions = 10538;

// Registers every layout above; safe to call more than once (later calls change nothing).
void registerDialogTemplates();

}  // namespace vxdlg
