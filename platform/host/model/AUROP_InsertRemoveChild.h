// AUROP_InsertRemoveChild: undo and redo of putting one object into a parent or taking it out.
// While the object is out of the tree the operation holds it, and deletes it when the
// operation itself goes (the history was dropped) unless the object has found another parent.
#pragma once

#include "host/model/AUndoRedoOp.h"

class AObject;
class AParent;

class AUROP_InsertRemoveChild : public AUndoRedoOp {
public:
    // insertion: the change recorded was an insertion (undo takes the child out again);
    // otherwise a removal. ownsRemoved: a removed child is the operation's to delete.
    AUROP_InsertRemoveChild(AParent* parent, AObject* child, int index, bool insertion, bool ownsRemoved);
    ~AUROP_InsertRemoveChild() override;

    int doAction() override;

private:
    AParent* m_parent;
    AObject* m_child;
    int m_index;
    bool m_insertion;
    bool m_ownsRemoved;
    bool m_childOut;  // the child is out of the tree now
};
