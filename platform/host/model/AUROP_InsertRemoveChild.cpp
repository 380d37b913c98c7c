/*
 * Moves one child into and out of a parent, with m_childOut recording whether it is detached so
 * the destructor knows whether it may delete it.
 */
#include "host/model/AUROP_InsertRemoveChild.h"

#include "host/model/AParent.h"

AUROP_InsertRemoveChild::AUROP_InsertRemoveChild(AParent* parent, AObject* child, int index, bool insertion,
                                                 bool ownsRemoved)
    : m_parent(parent), m_child(child), m_index(index), m_insertion(insertion),
      m_ownsRemoved(ownsRemoved || insertion), m_childOut(!insertion)
{}

AUROP_InsertRemoveChild::~AUROP_InsertRemoveChild()
{
    if (m_childOut && m_ownsRemoved && m_child && !m_child->getParent())
        delete m_child;
}

int AUROP_InsertRemoveChild::doAction()
{
    // For an insertion, undo detaches (1 == 1) and redo inserts; for a removal, undo inserts (1 ==
    // 0 is false) and redo detaches.
    bool takeOut = isUndoEnabled() == (m_insertion ? 1 : 0);
    int done = 0;
    m_child->reportChange_DrawArea();
    if (takeOut) {
        done = m_parent->detachChild(m_child);
        m_childOut = m_childOut || done;
    } else {
        // An index past the current child count is replaced by -1 before insertChild.
        int index = m_index <= m_parent->getChildCount() ? m_index : -1;
        done = m_parent->insertChild(m_child, index);
        m_childOut = m_childOut && !done;
    }
    m_child->reportChange_DrawArea();
    toggleUndoEnabledFlag();
    return done;
}
