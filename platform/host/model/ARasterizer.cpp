/*
 * Collects edges, each stored top to bottom with a winding sign, from polygons, stroke bands and
 * circular joins, then scans them row by row. render samples each pixel row at kSubRows sub-row
 * centres and finds where edges cross. RowCoverage turns the inside spans into exact per-pixel
 * lengths, summed over sub-rows and scaled to 0 to 255. Stroke pieces go through addPositive so
 * they all wind alike.
 */
#include "host/model/ARasterizer.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Largest distance between a curve and the chords that stand for it, in pixels.
constexpr double kFlatness = 0.05;
constexpr double kPi = 3.14159265358979323846;

// Shoelace formula; its sign gives the turning direction that addPositive uses to orient pieces
// alike.
double signedArea(const std::vector<AFPoint>& points)
{
    double area = 0.0;
    for (size_t i = 0, n = points.size(); i < n; ++i) {
        const AFPoint& a = points[i];
        const AFPoint& b = points[(i + 1) % n];
        area += a.x * b.y - b.x * a.y;
    }
    return area / 2.0;
}

bool isFinite(const AFPoint& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// Where a sub-row crosses an edge, and which way the edge winds.
struct Crossing {
    double x;
    int winding;
};

// The coverage of one pixel row, summed over its sub-rows: covered fractions of single pixels,
// and runs of whole pixels as a difference array (+1 where a run starts, -1 past its end).
class RowCoverage {
public:
    // m_partial has a spare slot for a span ending exactly on the right edge, where floor gives
    // width.
    RowCoverage(int left, int width)
        : m_left(left), m_width(width), m_partial(size_t(width) + 1), m_runs(size_t(width) + 2)
    {}

    void clear()
    {
        std::fill(m_partial.begin(), m_partial.end(), 0.0);
        std::fill(m_runs.begin(), m_runs.end(), 0);
    }

    // Adds what is inside along one sub-row, by the fill rule, from its crossings in any order.
    void addInside(std::vector<Crossing>& crossings, int fillRule)
    {
        auto inside = [fillRule](int winding) {
            return fillRule == ARasterizer::kEvenOdd ? (winding & 1) != 0 : winding != 0;
        };
        // Spans open where the fill rule turns inside and close where it turns outside, so
        // overlapping kNonZero pieces give one span, not two.
        std::sort(crossings.begin(), crossings.end(),
                  [](const Crossing& a, const Crossing& b) { return a.x < b.x; });
        int winding = 0;
        double spanStart = 0.0;
        for (const Crossing& c : crossings) {
            const bool was = inside(winding);
            winding += c.winding;
            const bool now = inside(winding);
            if (!was && now)
                spanStart = c.x;
            else if (was && !now)
                addSpan(spanStart, c.x);
        }
    }

    // Writes each pixel's share of the subRows sampled as 0 to 255.
    void write(uint8_t* out, int subRows) const
    {
        int run = 0;
        for (int x = 0; x < m_width; ++x) {
            run += m_runs[size_t(x)];
            // run is the prefix sum of the difference array: the sub-rows on which pixel x is
            // wholly covered. Example: 8 of 16 sub-rows full gives 0.5, stored as 128.
            const double covered = (m_partial[size_t(x)] + run) / subRows;
            out[x] = uint8_t(std::clamp(std::lround(covered * 255.0), 0L, 255L));
        }
    }

private:
    void addSpan(double xa, double xb)
    {
        xa = std::clamp(xa - m_left, 0.0, double(m_width));
        xb = std::clamp(xb - m_left, 0.0, double(m_width));
        // Spans outside the row, or empty after clamping, add nothing.
        if (!(xb > xa))
            return;
        const int ia = int(std::floor(xa));
        const int ib = int(std::floor(xb));
        // Example: from 1.25 to 4.5, pixel 1 gets 0.75, pixels 2 and 3 become a run, and pixel 4
        // gets 0.5, 3.25 in all.
        if (ia == ib) {
            m_partial[size_t(ia)] += xb - xa;
            return;
        }
        m_partial[size_t(ia)] += ia + 1 - xa;
        m_runs[size_t(ia) + 1] += 1;
        m_runs[size_t(ib)] -= 1;
        m_partial[size_t(ib)] += xb - ib;
    }

    int m_left;
    int m_width;
    std::vector<double> m_partial;
    std::vector<int> m_runs;
};

}  // namespace

void ARasterizer::addEdge(const AFPoint& from, const AFPoint& to)
{
    // Horizontal edges are dropped, as no sub-row falls in their empty range; non-finite points
    // would spoil the crossings.
    if (from.y == to.y || !isFinite(from) || !isFinite(to))
        return;
    // Stored top to bottom, with the sign keeping the original direction.
    if (from.y < to.y)
        m_edges.push_back({from.x, from.y, to.x, to.y, 1});
    else
        m_edges.push_back({to.x, to.y, from.x, from.y, -1});
}

void ARasterizer::addPolygon(const std::vector<AFPoint>& points)
{
    if (points.size() < 3)
        return;
    for (size_t i = 0, n = points.size(); i < n; ++i)
        addEdge(points[i], points[(i + 1) % n]);
}

void ARasterizer::addPositive(std::vector<AFPoint> points)
{
    if (signedArea(points) < 0)
        std::reverse(points.begin(), points.end());
    addPolygon(points);
}

void ARasterizer::addCircle(const AFPoint& centre, double radius)
{
    if (!(radius > 0))
        return;
    int segments = 8;
    if (radius > kFlatness)
        segments = int(std::ceil(kPi / std::acos(1.0 - kFlatness / radius)));
    segments = std::clamp(segments, 8, 512);
    std::vector<AFPoint> points;
    points.reserve(size_t(segments));
    for (int i = 0; i < segments; ++i) {
        const double angle = 2.0 * kPi * i / segments;
        points.emplace_back(centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle));
    }
    addPositive(std::move(points));
}

void ARasterizer::addStroke(const std::vector<AFPoint>& line, bool closed, double width, int cap)
{
    if (line.empty() || !(width > 0) || !std::isfinite(width))
        return;
    const double half = width / 2.0;
    const size_t n = line.size();
    // An open line of n points has n - 1 segments; a closed one also joins the last point to the
    // first.
    const size_t segments = closed ? n : n - 1;
    for (size_t i = 0; i < segments; ++i) {
        AFPoint a = line[i];
        AFPoint b = line[(i + 1) % n];
        const double dx = b.x - a.x, dy = b.y - a.y;
        const double length = std::hypot(dx, dy);
        // A zero-length segment gives no band; its points still get their circles below.
        if (!(length > 0))
            continue;
        const double ux = dx / length, uy = dy / length;
        // Square caps reach half the width past the open ends.
        if (!closed && cap == 2) {
            if (i == 0) {
                a.x -= ux * half;
                a.y -= uy * half;
            }
            if (i + 1 == segments) {
                b.x += ux * half;
                b.y += uy * half;
            }
        }
        // (nx, ny) is the unit normal scaled to half the width, so the band is a rectangle of the
        // full width along the segment.
        const double nx = -uy * half, ny = ux * half;
        addPositive({{a.x + nx, a.y + ny}, {b.x + nx, b.y + ny}, {b.x - nx, b.y - ny}, {a.x - nx, a.y - ny}});
    }
    // Round joins at the inner points (every point of a closed line), round caps at the ends.
    for (size_t i = 0; i < n; ++i) {
        // Butt caps add nothing at the ends; a one-point open line gets a dot only with round
        // caps.
        const bool end = !closed && (i == 0 || i + 1 == n);
        if (!end || cap == 1)
            addCircle(line[i], half);
    }
}

ARect ARasterizer::bounds() const
{
    if (m_edges.empty())
        return {};
    // top needs only y0 and bottom only y1, since every edge has y0 < y1.
    double left = std::numeric_limits<double>::max(), right = -left;
    double top = left, bottom = -left;
    for (const Edge& e : m_edges) {
        left = std::min({left, e.x0, e.x1});
        right = std::max({right, e.x0, e.x1});
        top = std::min(top, e.y0);
        bottom = std::max(bottom, e.y1);
    }
    // Kept inside int range; the caller clips to its surface anyway.
    constexpr double kLimit = 1 << 30;
    auto clampInt = [&](double v) { return int(std::clamp(v, -kLimit, kLimit)); };
    return ARect(clampInt(std::floor(left)), clampInt(std::floor(top)), clampInt(std::ceil(right)),
                 clampInt(std::ceil(bottom)));
}

void ARasterizer::render(const ARect& area, int fillRule, uint8_t* coverage) const
{
    if (area.IsRectEmpty() || !coverage)
        return;
    const int width = area.Width();
    RowCoverage row(area.left, width);
    std::vector<Crossing> crossings;
    for (int y = area.top; y < area.bottom; ++y) {
        row.clear();
        for (int s = 0; s < kSubRows; ++s) {
            // Sub-rows sit at the centres of kSubRows equal slices of the row.
            const double sy = y + (s + 0.5) / kSubRows;
            crossings.clear();
            for (const Edge& e : m_edges)
                if (sy >= e.y0 && sy < e.y1)
                    crossings.push_back({e.x0 + (sy - e.y0) * (e.x1 - e.x0) / (e.y1 - e.y0), e.winding});
            row.addInside(crossings, fillRule);
        }
        row.write(coverage + size_t(y - area.top) * size_t(width), kSubRows);
    }
}
