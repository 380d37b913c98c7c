// ASolidBrush: how the inside of a vector object is filled: one colour, every covered pixel.
#pragma once

#include "host/ARGBColor.h"

class ASolidBrush {
public:
    ASolidBrush() = default;
    explicit ASolidBrush(ARGBColor color) : m_color(color) {}

    ARGBColor getColor() const { return m_color; }

private:
    ARGBColor m_color;
};
