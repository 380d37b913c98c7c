// AVXCompositionPreview: how a composite view will look from each viewing angle, drawn at a
// preview size straight from its members' frames, without flattening it into a package. Each
// visible member is painted from the farthest to the nearest, shifted by the parallax of its
// depth exactly as flattening shifts it (vx_doz::VxComposition), so a depth typed into the
// layer list shows in a wiggle of a few views at once. A member of m frames shows in view v of
// n its frame at the same relative place in its sequence.
#pragma once

#include "host/core/AGeometry.h"

#include <memory>

class AOffscreenDevice;
class AVXComposition;

namespace AVXCompositionPreview {

// Most views a wiggle is drawn with: enough to show the movement, few enough to draw at once.
inline constexpr int kMaxViews = 8;

// The part of the document the preview shows: the composite's bounding box.
AFRect areaOf(const AVXComposition& composition);

// View `view` of `views` (2 to kMaxViews) at most maxSide pixels on the longer side, 24 bits a
// pixel, white where no member covers; null when the composite has nothing to show.
std::unique_ptr<AOffscreenDevice> drawView(const AVXComposition& composition, int view, int views,
                                           int maxSide);

// A red-cyan anaglyph of the outermost views: red from the left eye's view, green and blue from
// the right eye's; null as drawView.
std::unique_ptr<AOffscreenDevice> drawAnaglyph(const AVXComposition& composition, int views, int maxSide);

}  // namespace AVXCompositionPreview
