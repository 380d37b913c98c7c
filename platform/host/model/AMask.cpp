/*
 * Draws a mask's content children in order and keeps the last child out of painting as the clip
 * path.
 */
#include "host/model/AMask.h"

AMask::AMask() = default;
AMask::~AMask() = default;

const AString& AMask::stgetClassName()
{
    static const AString name("AMask");
    return name;
}

AObject* AMask::getClipPath() const
{
    return getChildCount() < 2 ? nullptr : getChildAt(getChildCount() - 1);
}

int AMask::draw(ADevice* device, ADrawInfo* info)
{
    if (hasObjectFlag(kObjHidden))
        return 1;
    // With a single child there is no clip path, so that child is drawn as content.
    const int content = getClipPath() ? getChildCount() - 1 : getChildCount();
    int drawn = 0;
    for (int i = 0; i < content; ++i)
        drawn |= getChildAt(i)->draw(device, info);
    return drawn;
}
