// ARectangleShape: an axis-aligned rectangle in its own coordinates (the matrix may turn it).
#pragma once

#include "host/model/AVectorShape.h"

class ARectangleShape : public AVectorShape {
public:
    // rect in the shape's own coordinates, usually inches in the document.
    explicit ARectangleShape(const AFRect& rect = AFRect());
    ~ARectangleShape() override;

    static const AString& stgetClassName();
    static ARoot* stcreateInstance() { return new ARectangleShape(); }
    const AString& getClassName() const override { return stgetClassName(); }
    ARoot* createInstance() const override { return stcreateInstance(); }

    AFRect getRect() const { return getShapeBox(); }

protected:
    void getOutlines(const AQuickMatrix& toDevice, std::vector<Outline>& outlines) const override;
};
