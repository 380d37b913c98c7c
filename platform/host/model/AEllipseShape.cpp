/*
 * Turns an ellipse's box into one closed device-space polygon for AVectorShape. The polygon has
 * enough vertices that no chord strays more than a twentieth of a pixel from the curve.
 */
#include "host/model/AEllipseShape.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kFlatness = 0.05;

}  // namespace

AEllipseShape::AEllipseShape(const AFRect& box)
{
    AFRect normal = box;
    normal.NormalizeRect();
    setLocalBox(normal);
}

AEllipseShape::~AEllipseShape() = default;

const AString& AEllipseShape::stgetClassName()
{
    static const AString name("AEllipseShape");
    return name;
}

void AEllipseShape::getOutlines(const AQuickMatrix& toDevice, std::vector<Outline>& outlines) const
{
    const AFRect box = getShapeBox();
    const AFPoint centre = box.CenterPoint();
    const double rx = box.Width() / 2.0, ry = box.Height() / 2.0;
    // The largest radius the ellipse has on the device decides how finely it is cut.
    const AFPoint ax = toDevice.transformVector(AFPoint(rx, 0));
    const AFPoint ay = toDevice.transformVector(AFPoint(0, ry));
    const double radius = std::hypot(ax.x, ax.y) + std::hypot(ay.x, ay.y);
    int segments = 8;
    if (radius > kFlatness)
        segments = int(std::ceil(kPi / std::acos(1.0 - kFlatness / radius)));
    // Tiny ellipses still get 8 points, and the segment count is capped at 4096.
    segments = std::clamp(segments, 8, 4096);
    Outline outline;
    outline.points.reserve(size_t(segments));
    for (int i = 0; i < segments; ++i) {
        const double angle = 2.0 * kPi * i / segments;
        outline.points.push_back(
            toDevice.transform(AFPoint(centre.x + rx * std::cos(angle), centre.y + ry * std::sin(angle))));
    }
    outlines.push_back(std::move(outline));
}
