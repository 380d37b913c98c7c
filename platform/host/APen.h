// APen: how the outline of a vector object is stroked: its colour, its width in document units
// (inches) and how open ends are finished. Joins are always round, so a stroke has no spikes at
// sharp corners whatever the width.
#pragma once

#include "host/ARGBColor.h"

class AQuickMatrix;

class APen {
public:
    enum Cap : int { kButtCap = 0, kRoundCap = 1, kSquareCap = 2 };

    APen() = default;
    // width 0 is a hairline: one device pixel wide at any zoom.
    APen(ARGBColor color, double width, int cap = kRoundCap) : m_color(color), m_width(width), m_cap(cap) {}

    ARGBColor getColor() const { return m_color; }
    double getWidth() const { return m_width; }
    int getCap() const { return m_cap; }

    // The stroke's width in device pixels under toDevice (the mean scale of the transform, so a
    // stretched object keeps one width along its whole outline); at least 1 for a hairline.
    double deviceWidth(const AQuickMatrix& toDevice) const;

private:
    ARGBColor m_color;
    double m_width = 0.0;
    int m_cap = kRoundCap;
};
