/*
 * Sets or clears one object flag and records the change so undo and redo can flip it. byUser does
 * nothing when the flag already has the wanted value, and hands an op to reportChange only when
 * the object records undo.
 */
#include "serve/ObjectFlagChange.h"

#include "host/model/AObject.h"

bool ObjectFlagChange::byUser(AObject& object, unsigned flag, bool on)
{
    if (object.hasObjectFlag(flag) == on)
        return false;
    set(object, flag, on);
    object.reportChange(
        object.hasObjectFlag(kObjRecordUndo) ? new ObjectFlagChange(&object, flag, on) : nullptr, 0);
    return true;
}

// While isUndoEnabled is true the opposite of m_on is written, then the toggle makes the next call
// write m_on, so repeated calls alternate.
int ObjectFlagChange::doAction()
{
    set(*m_object, m_flag, isUndoEnabled() ? !m_on : m_on);
    toggleUndoEnabledFlag();
    return 1;
}

void ObjectFlagChange::set(AObject& object, unsigned flag, bool on)
{
    // Before and after: a hidden object's place is drawn again without it.
    object.reportChange_DrawArea();
    object.setObjectFlags(flag, on ? 1 : 0);
    object.reportChange_DrawArea();
}
