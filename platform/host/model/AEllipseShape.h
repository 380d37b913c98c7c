// AEllipseShape: the ellipse inscribed in a rectangle of its own coordinates.
#pragma once

#include "host/model/AVectorShape.h"

class AEllipseShape : public AVectorShape {
public:
    explicit AEllipseShape(const AFRect& box = AFRect());
    ~AEllipseShape() override;

    static const AString& stgetClassName();
    static ARoot* stcreateInstance() { return new AEllipseShape(); }
    const AString& getClassName() const override { return stgetClassName(); }
    ARoot* createInstance() const override { return stcreateInstance(); }

protected:
    // As many chords as keep the outline within a twentieth of a pixel of the true curve.
    void getOutlines(const AQuickMatrix& toDevice, std::vector<Outline>& outlines) const override;
};
