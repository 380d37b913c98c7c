// Lengths in inches as the dialogs show them.
#pragma once

#include <cmath>

// To a ten-thousandth of an inch, finer than a printer places a dot: a width measured from a
// picture (its pixels over its resolution) or a height derived from it shows without float noise.
inline double inchesAsShown(double inches)
{
    const double steps = std::round(inches * 10000.0);
    return std::isfinite(steps) ? steps / 10000.0 : inches;
}
