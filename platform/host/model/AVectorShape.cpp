/*
 * Subclasses supply outlines in device pixels; ARasterizer turns them into an 8-bit coverage mask,
 * and a solid-colour raster is painted through it onto the device. Pen and brush are optional
 * copies, and setting either invalidates the result. The pen's width is scaled into device pixels
 * for drawing and grows the local box.
 */
#include "host/model/AVectorShape.h"

#include "host/model/ADevice.h"
#include "host/model/ADrawInfo.h"
#include "host/model/ARasterizer.h"

#include "pxrl/HTOBitmap.h"

#include <cmath>
#include <cstring>

namespace {

// Lays colour over device wherever the rasterizer's shape covers it, in proportion to the
// coverage.
void paint(ADevice& device, const ARasterizer& shape, int fillRule, ARGBColor colour)
{
    // Only the part of the shape that lies on the device is painted; a shape wholly off the device
    // returns early.
    const ARect area = shape.bounds().Intersect(ARect(0, 0, device.getWidth(), device.getHeight()));
    if (area.IsRectEmpty())
        return;
    const int width = area.Width(), height = area.Height();
    auto raster = HTOBitmap::create(width, height, BI_COLOR, 24);
    auto mask = HTOBitmap::create(width, height, BI_MASK, 8);
    // If either buffer cannot be allocated, nothing is painted and no error is reported.
    if (!raster || !mask)
        return;
    shape.render(area, fillRule, mask->row(0));
    for (int y = 0; y < height; ++y) {
        uint8_t* row = raster->row(y);
        for (int x = 0; x < width; ++x) {
            row[x * 3] = colour.red;
            row[x * 3 + 1] = colour.green;
            row[x * 3 + 2] = colour.blue;
        }
    }
    // The buffers cover only the clipped area, so they are placed at its top-left device pixel.
    device.drawRaster(*raster, mask.get(), AQuickMatrix::translation(area.left, area.top));
}

}  // namespace

double APen::deviceWidth(const AQuickMatrix& toDevice) const
{
    // Example: a uniform scale of 72 has determinant 5184, whose square root is 72, so a 0.02 pen
    // becomes 1.44 pixels; results below 1 or non-finite become 1.
    const double scale = std::sqrt(std::fabs(toDevice.determinant()));
    const double width = m_width * scale;
    return std::isfinite(width) && width >= 1.0 ? width : 1.0;
}

AVectorShape::AVectorShape() = default;
AVectorShape::~AVectorShape() = default;

void AVectorShape::setPen(const APen* pen)
{
    if (pen)
        m_pen = *pen;
    else
        m_pen.reset();
    invalidateResult();
}

void AVectorShape::setBrush(const ASolidBrush* brush)
{
    if (brush)
        m_brush = *brush;
    else
        m_brush.reset();
    invalidateResult();
}

int AVectorShape::onChangePen(const APen* pen, const AFPoint*)
{
    reportChange_DrawArea();
    setPen(pen);
    reportChange_DrawArea();
    return 1;
}

int AVectorShape::onChangeBrush(const ASolidBrush* brush, const AFPoint*)
{
    reportChange_DrawArea();
    setBrush(brush);
    reportChange_DrawArea();
    return 1;
}

int AVectorShape::getFillRule() const
{
    return ARasterizer::kNonZero;
}

AFRect AVectorShape::getLocalBox() const
{
    AFRect box = getShapeBox();
    if (m_pen) {
        const double half = m_pen->getWidth() / 2.0;
        // Example: a pen of width 0.1 grows each side by 0.05, so the box gains 0.1 in width and
        // in height.
        box.InflateRect(half, half);
    }
    return box;
}

int AVectorShape::draw(ADevice* device, ADrawInfo* info)
{
    // Hidden is checked first, so a hidden shape reports success even without a device.
    if (hasObjectFlag(kObjHidden))
        return 1;
    if (!device)
        return 0;
    AQuickMatrix toDevice = getMatrix();
    if (info)
        toDevice = toDevice * info->getMatrix();
    std::vector<Outline> outlines;
    getOutlines(toDevice, outlines);
    // The fill goes down before the stroke, so the stroke covers the fill's edge.
    if (m_brush) {
        ARasterizer fill;
        for (const Outline& outline : outlines)
            fill.addPolygon(outline.points);
        paint(*device, fill, getFillRule(), m_brush->getColor());
    }
    if (m_pen) {
        ARasterizer stroke;
        const double width = m_pen->deviceWidth(toDevice);
        for (const Outline& outline : outlines)
            stroke.addStroke(outline.points, outline.closed, width, m_pen->getCap());
        // The stroke always uses the nonzero rule, so overlapping stroke pieces stay covered
        // whatever getFillRule says.
        paint(*device, stroke, ARasterizer::kNonZero, m_pen->getColor());
    }
    return 1;
}

int AVectorShape::deepCopy(const ARoot& source)
{
    auto* other = dynamic_cast<const AVectorShape*>(&source);
    // A source of another type fails before anything is copied.
    if (!other || !AFigure::deepCopy(source))
        return 0;
    m_pen = other->m_pen;
    m_brush = other->m_brush;
    return 1;
}
