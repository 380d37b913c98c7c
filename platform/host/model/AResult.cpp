/*
 * Keeps each non-null render object it is handed and deletes every one still held when destroyed.
 */
#include "host/model/AResult.h"

#include "host/model/AObject.h"

AResult::~AResult()
{
    while (!m_objects.IsEmpty())
        delete static_cast<AObject*>(m_objects.RemoveTail());
}

void AResult::AddTail(AObject* object)
{
    if (object)
        m_objects.AddTail(object);
}
