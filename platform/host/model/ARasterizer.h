// ARasterizer: turns polygons in device pixels into antialiased coverage: for every pixel, how
// much of it the shape covers (0 nothing, 255 all). Each pixel row is sampled on 16 sub-rows,
// and along a sub-row the covered length of every pixel is exact, so edges get smooth
// intermediate values in both directions.
//
// Shapes are made of closed polygons (addPolygon) and of strokes (addStroke), which become
// polygons of their own; the fill rule decides what is inside where polygons overlap.
#pragma once

#include "host/core/AGeometry.h"

#include <cstdint>
#include <vector>

class ARasterizer {
public:
    enum FillRule : int {
        kNonZero = 0,
        kEvenOdd = 1
    };
    // Sub-rows sampled per pixel row.
    static constexpr int kSubRows = 16;

    // Adds the closed polygon through points (the last point joins the first). Fewer than three
    // points add nothing.
    void addPolygon(const std::vector<AFPoint>& points);
    // Adds the stroke of width pixels along points: a band around every segment, round joins,
    // and at the ends of an open line the cap (APen::Cap values). Every piece winds the same
    // way, so with kNonZero the stroke covers the union of its pieces.
    void addStroke(const std::vector<AFPoint>& points, bool closed, double width, int cap);
    void clear() { m_edges.clear(); }
    bool isEmpty() const { return m_edges.empty(); }

    // The pixels the added edges may touch.
    ARect bounds() const;
    // Writes the coverage of each pixel of area into coverage (area.Width() bytes a row, rows
    // packed).
    void render(const ARect& area, int fillRule, uint8_t* coverage) const;

private:
    struct Edge {
        double x0, y0, x1, y1;  // y0 < y1
        int winding;            // +1 downward in the polygon's order, -1 upward
    };
    void addEdge(const AFPoint& from, const AFPoint& to);
    void addCircle(const AFPoint& centre, double radius);
    // Adds points as a polygon turned so that it winds positively.
    void addPositive(std::vector<AFPoint> points);

    std::vector<Edge> m_edges;
};
