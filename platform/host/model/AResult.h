// AResult: what an object contributes to output, as the host's output asks for it: a list of
// render objects (owned) made for one object. The host keeps an object's result until the
// object changes, then asks for a new one.
#pragma once

#include "host/core/AObList.h"

class AObject;

class AResult {
public:
    // A result for owner (not owned); value is the host's kind of result (1 a full render).
    AResult(AObject* owner, int value) : m_owner(owner), m_value(value) {}
    ~AResult();

    AResult(const AResult&) = delete;
    AResult& operator=(const AResult&) = delete;

    AObject* getOwner() const { return m_owner; }
    int getValue() const { return m_value; }

    // Takes object over as the next render object.
    void AddTail(AObject* object);
    const AObList& getObjects() const { return m_objects; }
    int GetCount() const { return m_objects.GetCount(); }

private:
    AObject* m_owner;
    int m_value;
    AObList m_objects;
};
