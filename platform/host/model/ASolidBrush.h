// ASolidBrush: how the inside of a vector object is filled: one colour, every covered pixel.
#pragma once

#include "host/model/ASolidBrushItem.h"

class ASolidBrush {
public:
    ASolidBrush() = default;
    explicit ASolidBrush(ARGBColor color) : m_color(color) {}
    // A brush over a document's brush item paints in the item's colour.
    explicit ASolidBrush(const ASolidBrushItem& item) : m_color(item.getColor()) {}

    ARGBColor getColor() const { return m_color; }

private:
    ARGBColor m_color;
};
