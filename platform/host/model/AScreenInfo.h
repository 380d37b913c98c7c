// AScreenInfo: how a view shows the document: the zoom (device pixels per inch) and the
// document point at the view's top-left corner.
#pragma once

#include "host/core/AGeometry.h"
#include "host/core/AQuickMatrix.h"

class AScreenInfo {
public:
    double getZoom() const { return m_pixelsPerInch; }
    // Non-positive zooms are ignored.
    void setZoom(double pixelsPerInch)
    {
        if (pixelsPerInch > 0)
            m_pixelsPerInch = pixelsPerInch;
    }
    const AFPoint& getOrigin() const { return m_origin; }
    void setOrigin(const AFPoint& documentPoint) { m_origin = documentPoint; }

    // A point of the view's client area (pixels) in document coordinates, and back.
    AFPoint screenToDrawing(const AFPoint& p) const
    {
        return {m_origin.x + p.x / m_pixelsPerInch, m_origin.y + p.y / m_pixelsPerInch};
    }
    AFPoint drawingToScreen(const AFPoint& p) const
    {
        return {(p.x - m_origin.x) * m_pixelsPerInch, (p.y - m_origin.y) * m_pixelsPerInch};
    }
    // The matrix from document coordinates to the view's pixels.
    AQuickMatrix drawingToScreenMatrix() const
    {
        return AQuickMatrix::translation(-m_origin.x, -m_origin.y) *
               AQuickMatrix::scaling(m_pixelsPerInch, m_pixelsPerInch);
    }

private:
    double m_pixelsPerInch = 72.0;
    AFPoint m_origin;
};
