// ObjectFlagChange: the designer locked or unlocked, hid or showed an object from the page's list
// of objects. Undo puts the flag back as it was; redo sets it again.
#pragma once

#include "host/model/AUndoRedoOp.h"

class AObject;

class ObjectFlagChange : public AUndoRedoOp {
public:
    // Sets (on) or clears flag on object, marking its area for redrawing, and hands the change
    // to its document's undo list when the object records undo. False when it already was so.
    static bool byUser(AObject& object, unsigned flag, bool on);

    int doAction() override;

private:
    ObjectFlagChange(AObject* object, unsigned flag, bool on) : m_object(object), m_flag(flag), m_on(on) {}
    static void set(AObject& object, unsigned flag, bool on);

    AObject* m_object;
    unsigned m_flag;
    bool m_on;
};
