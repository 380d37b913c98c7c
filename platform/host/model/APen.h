// APen: how the outline of a vector object is stroked: its colour, its width in document units
// (inches) and how open ends are finished. Joins are drawn round, so a stroke has no spikes at
// sharp corners whatever the width; the join style and miter limit are kept for the host's
// output, which may use them.
#pragma once

#include "host/core/AColorItem.h"
#include "host/core/ARGBColor.h"

class AQuickMatrix;

class APen {
public:
    enum Cap : int {
        kButtCap = 0,
        kRoundCap = 1,
        kSquareCap = 2
    };
    enum Join : int {
        kMiterJoin = 0,
        kRoundJoin = 1,
        kBevelJoin = 2
    };

    APen() = default;
    // width 0 is a hairline: one device pixel wide at any zoom.
    APen(ARGBColor color, double width, int cap = kRoundCap) : m_color(color), m_width(width), m_cap(cap) {}
    // A pen in a colour of the document's list, with the host's full stroke description.
    APen(const AColorItem& color, double width, int style, int cap, int join, double miterLimit)
        : m_color(color.getColor()), m_width(width), m_cap(cap), m_style(style), m_join(join),
          m_miterLimit(miterLimit)
    {}

    ARGBColor getColor() const { return m_color; }
    double getWidth() const { return m_width; }
    int getCap() const { return m_cap; }
    // The host's dash style; 0 is a solid line.
    int getStyle() const { return m_style; }
    int getJoin() const { return m_join; }
    double getMiterLimit() const { return m_miterLimit; }

    // The stroke's width in device pixels under toDevice (the mean scale of the transform, so a
    // stretched object keeps one width along its whole outline); at least 1 for a hairline.
    double deviceWidth(const AQuickMatrix& toDevice) const;

private:
    ARGBColor m_color;
    double m_width = 0.0;
    int m_cap = kRoundCap;
    int m_style = 0;
    int m_join = kRoundJoin;
    double m_miterLimit = 4.0;
};
