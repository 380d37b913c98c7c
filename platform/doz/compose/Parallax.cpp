/*
 * Turns a print resolution and a view count into pixels of shift per inch of depth and view step.
 */
#include "doz/compose/Parallax.h"

#include <cmath>
#include <numbers>

namespace vx_doz {

double Parallax::pixelsPerDepthStep(double dpi, int views)
{
    if (views < 2)
        return 0.0;
    if (!std::isfinite(dpi) || dpi <= 0.0)
        return 1.0;
    const double halfAngle = kLensViewingAngle / 2.0 * std::numbers::pi / 180.0;
    // For example, at 300 DPI with 5 views, tan(15°) ≈ 0.268, so 300 * 2 * 0.268 / 4 ≈ 40.2 pixels
    // per inch of depth and view step.
    return dpi * 2.0 * std::tan(halfAngle) / double(views - 1);
}

}  // namespace vx_doz
