// APathShape: a path of straight and cubic Bézier segments, in one or more subpaths, each
// open or closed. The fill treats every subpath as closed; an open subpath is stroked with the
// pen's caps at its ends.
#pragma once

#include "host/model/AVectorShape.h"

class APathShape : public AVectorShape {
public:
    APathShape();
    ~APathShape() override;

    static const AString& stgetClassName();
    static ARoot* stcreateInstance() { return new APathShape(); }
    const AString& getClassName() const override { return stgetClassName(); }
    ARoot* createInstance() const override { return stcreateInstance(); }

    // Building, in the shape's own coordinates. lineTo and curveTo without a moveTo start at
    // the origin.
    void moveTo(double x, double y);
    void lineTo(double x, double y);
    // A cubic curve from the current point through the two control points to (x, y).
    void curveTo(double c1x, double c1y, double c2x, double c2y, double x, double y);
    void closePath();

    // ARasterizer::FillRule; non-zero winding by default.
    void setFillRule(int rule) { m_fillRule = rule; }
    int getFillRule() const override { return m_fillRule; }

    int deepCopy(const ARoot& source) override;

protected:
    void getOutlines(const AQuickMatrix& toDevice, std::vector<Outline>& outlines) const override;

private:
    enum class Verb {
        kMove,
        kLine,
        kCurve,
        kClose
    };
    struct Element {
        Verb verb;
        AFPoint points[3];
    };
    void grow(const AFPoint& p);

    std::vector<Element> m_elements;
    AFPoint m_current;
    bool m_hasBox = false;
    int m_fillRule = 0;
};
