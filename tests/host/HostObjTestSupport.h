// A small figure class of the object-model tests, registered by name so documents holding it
// can be read back.
#pragma once

#include "host/core/AArchive.h"
#include "host/core/AClassRegistry.h"
#include "host/model/AFigure.h"

#include "support/TempFolder.h"

// A figure with one value of its own, stored after the figure part.
class HostObjShape : public AFigure {
public:
    HostObjShape() = default;
    explicit HostObjShape(const AFRect& box) { setLocalBox(box); }
    static const AString& stgetClassName()
    {
        static const AString name("HostObjShape");
        return name;
    }
    static ARoot* make() { return new HostObjShape(); }
    static void registerClass() { AClassRegistry::registerClass("HostObjShape", &make); }

    const AString& getClassName() const override { return stgetClassName(); }
    ARoot* createInstance() const override { return new HostObjShape(); }
    int deepCopy(const ARoot& source) override
    {
        auto* other = dynamic_cast<const HostObjShape*>(&source);
        if (!other || !AFigure::deepCopy(source))
            return 0;
        value = other->value;
        return 1;
    }
    int arcaSerialize(AArchive& ar) override
    {
        ar.TagStart();
        if (!AFigure::arcaSerialize(ar))
            return 0;
        ar.Tag(1);
        ar.exchange(value);
        ar.TagEnd();
        return ar.good() ? 1 : 0;
    }

    int32_t value = 0;
};
