// How far a point at a depth moves between the views of a package: the one rule behind every
// road that turns depth into views (a flattened composition, views rendered from a depth map),
// so that the same depth lands on the same pixel whichever road made the views.
//
// Output view v of n is (v - (n - 1) / 2) steps from the middle view; a point at depth d lands
// in it shifted to the right by d * steps * pixelsPerDepthStep pixels, rounded to the nearest
// pixel. Positive depth lies behind the print plane, negative in front of it.
//
// Depth is in inches of the print: the views spread over the lens's field of view
// (kLensViewingAngle), so between the outermost views a point d inches deep moves by
// 2 * d * tan(angle / 2) inches of the print, that is dpi * 2 * tan(angle / 2) / (n - 1)
// pixels per inch of depth and view step at the views' resolution.
#pragma once

#include <algorithm>
#include <cmath>

namespace vx_doz {

class Parallax {
public:
    // The field of view, in degrees, of the lenses packages with depth are made for: a common
    // 3D lens. The views of a package are seen across it.
    static constexpr double kLensViewingAngle = 30.0;
    // Far beyond any view; keeps an absurd depth from overflowing a pixel position.
    static constexpr double kMaxShift = 1e9;

    // Pixels of shift per inch of depth and view step for views at `dpi` pixels per inch; 0
    // for fewer than two views (nothing moves), 1 when dpi is not a usable resolution.
    static double pixelsPerDepthStep(double dpi, int views);

    // Steps of view `view` of `views` from the middle view (negative to its left).
    static double stepsFromMiddle(int view, int views) { return view - (views - 1) / 2.0; }

    // The shift in pixels, to the right, of a point at `depth` in a view `steps` from the
    // middle. Inline: views rendered from a depth map ask it for every pixel.
    static long shift(double depth, double steps, double pixelsPerDepthStep)
    {
        return long(std::floor(std::clamp(depth * steps * pixelsPerDepthStep, -kMaxShift, kMaxShift) + 0.5));
    }
};

}  // namespace vx_doz
