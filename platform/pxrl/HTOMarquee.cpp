/*
 * Cuts a marquee to a raster's bounds and tests whether it spans the whole raster.
 */
#include "pxrl/HTOMarquee.h"

#include <algorithm>

HTOMarquee HTOMarquee::clippedTo(int width, int height) const
{
    HTORect r;
    r.left = std::clamp(m_bounds.left, 0, std::max(width, 0));
    r.top = std::clamp(m_bounds.top, 0, std::max(height, 0));
    // Clamping from r.left keeps the width at zero, never negative: left -10 and right -5 both
    // become 0, an empty marquee.
    r.right = std::clamp(m_bounds.right, r.left, std::max(width, 0));
    r.bottom = std::clamp(m_bounds.bottom, r.top, std::max(height, 0));
    return HTOMarquee(r);
}

bool HTOMarquee::coversAll(int width, int height) const
{
    return m_bounds.left <= 0 && m_bounds.top <= 0 && m_bounds.right >= width && m_bounds.bottom >= height;
}
