// A marquee: the part of a raster an operation is limited to. Ours is a pixel rectangle, which is
// what the host's rectangular selection tools produce.
#pragma once

#include "pxrl/HTOTypes.h"

class HTOMarquee {
public:
    HTOMarquee() = default;
    explicit HTOMarquee(const HTORect& bounds) : m_bounds(bounds) {}

    const HTORect& bounds() const { return m_bounds; }
    bool isEmpty() const { return m_bounds.isEmpty(); }

    // The marquee cut to a raster of width x height; empty when it lies outside.
    HTOMarquee clippedTo(int width, int height) const;

    // True when the marquee covers the whole raster of width x height.
    bool coversAll(int width, int height) const;

private:
    HTORect m_bounds;
};
