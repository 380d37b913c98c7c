// AColorItem: one entry of a document's colour list. Pens and brush items refer to colours
// through these entries, so every object painted in one colour shares one entry, which lives
// as long as its document.
#pragma once

#include "host/core/ARGBColor.h"

class AColorItem {
public:
    AColorItem(ARGBColor color, int flags) : m_color(color), m_flags(flags) {}

    ARGBColor getColor() const { return m_color; }
    // The host's colour options (spot colour, registration, ...); 0 for a plain process colour.
    int getFlags() const { return m_flags; }

private:
    ARGBColor m_color;
    int m_flags;
};
