/*
 * Gives AGroup the class name it is archived under and registered by.
 */
#include "host/model/AGroup.h"

AGroup::AGroup() = default;
AGroup::~AGroup() = default;

const AString& AGroup::stgetClassName()
{
    static const AString name("AGroup");
    return name;
}
