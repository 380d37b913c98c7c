/*
 * Holds a rectangle as the shape's local box, normalized on construction so left <= right and top
 * <= bottom. Its outline is the four corners in device space, from top-left through top-right and
 * bottom-right to bottom-left.
 */
#include "host/model/ARectangleShape.h"

ARectangleShape::ARectangleShape(const AFRect& rect)
{
    AFRect box = rect;
    box.NormalizeRect();
    setLocalBox(box);
}

ARectangleShape::~ARectangleShape() = default;

const AString& ARectangleShape::stgetClassName()
{
    static const AString name("ARectangleShape");
    return name;
}

void ARectangleShape::getOutlines(const AQuickMatrix& toDevice, std::vector<Outline>& outlines) const
{
    const AFRect r = getShapeBox();
    Outline outline;
    for (const AFPoint& corner : {AFPoint(r.left, r.top), AFPoint(r.right, r.top), AFPoint(r.right, r.bottom),
                                  AFPoint(r.left, r.bottom)})
        outline.points.push_back(toDevice.transform(corner));
    outlines.push_back(std::move(outline));
}
