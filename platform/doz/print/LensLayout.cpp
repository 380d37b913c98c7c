#include "doz/print/LensLayout.h"

#include <algorithm>
#include <cmath>

namespace vx_doz {

LensLayout::LensLayout(int printLength, int sourceLength, double dpi, double lpi, int views, bool flip)
    : printLength_(printLength), sourceLength_(sourceLength), dpi_(dpi), lpi_(lpi), views_(views), flip_(flip)
{
    lensCount_ = lensAt(printLength - 1) + 1;
}

// Pixel centres decide: print pixel p covers [p, p + 1) and belongs to the lens and band
// in which p + 0.5 lies.
int LensLayout::lensAt(int p) const
{
    return int(std::floor(lensPosition(p)));
}

int LensLayout::viewAt(int p) const
{
    double inLens = lensPosition(p) - lensAt(p);
    int band = std::clamp(int(inLens * views_), 0, views_ - 1);
    return flip_ ? band : views_ - 1 - band;
}

}  // namespace vx_doz
