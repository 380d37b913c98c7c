/*
 * Records a path as verb elements of up to three points, growing the shape's local box as points
 * arrive. getOutlines flattens it on demand into device-space outlines. Lines pass as they are and
 * curves become chords of about kChordLength pixels. Each close ends its outline, and drawing
 * resumes at that subpath's start.
 */
#include "host/model/APathShape.h"

#include <algorithm>
#include <cmath>

namespace {

// Device pixels a flattened curve's chords are allowed to span, at most.
constexpr double kChordLength = 2.0;

// Cubic Bézier by Bernstein weights; at t = 0.5 they are 0.125, 0.375, 0.375 and 0.125.
AFPoint bezier(const AFPoint& p0, const AFPoint& p1, const AFPoint& p2, const AFPoint& p3, double t)
{
    const double u = 1.0 - t;
    const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
    return {a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y};
}

double distance(const AFPoint& a, const AFPoint& b)
{
    return std::hypot(b.x - a.x, b.y - a.y);
}

}  // namespace

APathShape::APathShape() = default;
APathShape::~APathShape() = default;

const AString& APathShape::stgetClassName()
{
    static const AString name("APathShape");
    return name;
}

void APathShape::grow(const AFPoint& p)
{
    AFRect box = getShapeBox();
    // The first point sets the box to itself, so the box starts from the path rather than the
    // shape's prior box.
    if (!m_hasBox) {
        box = AFRect(p.x, p.y, p.x, p.y);
        m_hasBox = true;
    }
    box.left = std::min(box.left, p.x);
    box.top = std::min(box.top, p.y);
    box.right = std::max(box.right, p.x);
    box.bottom = std::max(box.bottom, p.y);
    // A Bézier curve lies inside the hull of its control points, so the box holds the curve.
    setLocalBox(box);
}

void APathShape::moveTo(double x, double y)
{
    m_current = AFPoint(x, y);
    m_elements.push_back({Verb::kMove, {m_current, {}, {}}});
    grow(m_current);
}

void APathShape::lineTo(double x, double y)
{
    // With this leading moveTo(0, 0) the first element is always a move.
    if (m_elements.empty())
        moveTo(0, 0);
    m_current = AFPoint(x, y);
    m_elements.push_back({Verb::kLine, {m_current, {}, {}}});
    grow(m_current);
}

void APathShape::curveTo(double c1x, double c1y, double c2x, double c2y, double x, double y)
{
    if (m_elements.empty())
        moveTo(0, 0);
    Element element{Verb::kCurve, {AFPoint(c1x, c1y), AFPoint(c2x, c2y), AFPoint(x, y)}};
    m_elements.push_back(element);
    for (const AFPoint& p : element.points)
        grow(p);
    m_current = AFPoint(x, y);
}

void APathShape::closePath()
{
    // Closing an empty path adds nothing, and closing never changes m_current.
    if (!m_elements.empty())
        m_elements.push_back({Verb::kClose, {}});
}

int APathShape::deepCopy(const ARoot& source)
{
    auto* other = dynamic_cast<const APathShape*>(&source);
    if (!other || !AVectorShape::deepCopy(source))
        return 0;
    m_elements = other->m_elements;
    m_current = other->m_current;
    m_hasBox = other->m_hasBox;
    m_fillRule = other->m_fillRule;
    return 1;
}

void APathShape::getOutlines(const AQuickMatrix& toDevice, std::vector<Outline>& outlines) const
{
    Outline outline;
    outline.closed = false;
    AFPoint last;
    auto finish = [&] {
        // A subpath of fewer than two points, such as a lone moveTo, yields no outline.
        if (outline.points.size() >= 2)
            outlines.push_back(outline);
        outline = Outline();
        outline.closed = false;
    };
    for (const Element& element : m_elements) {
        switch (element.verb) {
        case Verb::kMove:
            finish();
            last = toDevice.transform(element.points[0]);
            outline.points.push_back(last);
            break;
        case Verb::kLine:
            last = toDevice.transform(element.points[0]);
            outline.points.push_back(last);
            break;
        case Verb::kCurve: {
            // last is the previous end in device space, so the curve starts where the outline
            // already ends and t = 0 is not added again.
            const AFPoint p0 = last;
            const AFPoint p1 = toDevice.transform(element.points[0]);
            const AFPoint p2 = toDevice.transform(element.points[1]);
            const AFPoint p3 = toDevice.transform(element.points[2]);
            // The control polygon is never shorter than the curve.
            const double length = distance(p0, p1) + distance(p1, p2) + distance(p2, p3);
            // Example: a control polygon 10 pixels long gives 5 steps, sampled at t = 0.2, 0.4 up
            // to 1.0; the clamp keeps one to 4096 chords.
            const int steps = std::clamp(int(std::ceil(length / kChordLength)), 1, 4096);
            for (int i = 1; i <= steps; ++i)
                outline.points.push_back(bezier(p0, p1, p2, p3, double(i) / steps));
            last = p3;
            break;
        }
        case Verb::kClose:
            // The flag goes with the outline finish pushes; finish then resets it for the next
            // subpath.
            outline.closed = true;
            if (!outline.points.empty()) {
                const AFPoint start = outline.points.front();
                finish();
                // Drawing goes on from the start of the closed subpath.
                outline.points.push_back(start);
                last = start;
            }
            break;
        }
    }
    finish();
}
