#include "serve/ObjectFlagChange.h"

#include "host/model/AObject.h"

bool ObjectFlagChange::byUser(AObject& object, unsigned flag, bool on)
{
    if (object.hasObjectFlag(flag) == on)
        return false;
    ObjectFlagChange change(&object, flag, on);
    change.set(on);
    object.reportChange(
        object.hasObjectFlag(kObjRecordUndo) ? new ObjectFlagChange(&object, flag, on) : nullptr, 0);
    return true;
}

int ObjectFlagChange::doAction()
{
    set(isUndoEnabled() ? !m_on : m_on);
    toggleUndoEnabledFlag();
    return 1;
}

void ObjectFlagChange::set(bool on)
{
    // Both areas: a hidden object's place is drawn again without it.
    m_object->reportChange_DrawArea();
    m_object->setObjectFlags(m_flag, on ? 1 : 0);
    m_object->reportChange_DrawArea();
}
