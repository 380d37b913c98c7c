// AGroup: objects grouped by the user so that they move, scale and draw as one.
#pragma once

#include "host/model/AParent.h"

class AGroup : public AParent {
public:
    AGroup();
    ~AGroup() override;

    static const AString& stgetClassName();
    static ARoot* stcreateInstance() { return new AGroup(); }
    const AString& getClassName() const override { return stgetClassName(); }
    ARoot* createInstance() const override { return stcreateInstance(); }
};
