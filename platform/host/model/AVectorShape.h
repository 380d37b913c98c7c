// AVectorShape: the base of the host's vector objects (rectangles, ellipses, paths). A shape
// is an outline in its own coordinates, placed by the figure's matrix, filled with an optional
// brush and stroked with an optional pen. It draws on any device, antialiased: the outline is
// flattened in device pixels, scan-converted to coverage and laid over the device through the
// device's masked raster painting.
#pragma once

#include "host/model/AFigure.h"
#include "host/model/APen.h"
#include "host/model/ASolidBrush.h"

#include <optional>
#include <vector>

class AVectorShape : public AFigure {
public:
    AVectorShape();
    ~AVectorShape() override;

    // --- Paint -------------------------------------------------------------------------------
    // Copies pen; null takes the pen away (no outline is drawn).
    void setPen(const APen* pen);
    const APen* getPen() const override { return m_pen ? &*m_pen : nullptr; }
    // Copies brush; null takes the brush away (the inside is not filled).
    void setBrush(const ASolidBrush* brush);
    const ASolidBrush* getBrush() const override { return m_brush ? &*m_brush : nullptr; }
    // The user's change of pen or brush (copied; null takes it away), with the drawing area
    // reported before and after. point, when given, is where the user dropped the paint; a
    // shape takes it everywhere. 1.
    int onChangePen(const APen* pen, const AFPoint* point);
    int onChangeBrush(const ASolidBrush* brush, const AFPoint* point);

    // --- Geometry ----------------------------------------------------------------------------
    // The outline's box grown by half the pen's width, so the stroke lies inside.
    AFRect getLocalBox() const override;

    // Fills, then strokes; 1 when drawn (or hidden), 0 without a device.
    int draw(ADevice* device, ADrawInfo* info) override;

    int deepCopy(const ARoot& source) override;

protected:
    struct Outline {
        std::vector<AFPoint> points;
        bool closed = true;
    };
    // The outline's box in the shape's own coordinates.
    AFRect getShapeBox() const { return AFigure::getLocalBox(); }
    // The outline under toDevice, flattened to lines in device pixels.
    virtual void getOutlines(const AQuickMatrix& toDevice, std::vector<Outline>& outlines) const = 0;
    // ARasterizer::FillRule for the inside.
    virtual int getFillRule() const;

private:
    std::optional<APen> m_pen;
    std::optional<ASolidBrush> m_brush;
};
