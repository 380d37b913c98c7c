// AParent: an object that holds other objects, in drawing order (first is drawn first). The
// parent owns its children and deletes them with itself. Insertions and removals made with
// the on... operations are undoable: with the parent's kObjRecordUndo flag set, each records an
// AUROP_InsertRemoveChild in the document's undo list.
#pragma once

#include "host/model/AFigure.h"
#include "host/core/AObList.h"

class AParent : public AFigure {
public:
    AParent();
    ~AParent() override;

    // --- Children ----------------------------------------------------------------------------
    const AObList& getChildren() const { return m_children; }
    int getChildCount() const { return m_children.GetCount(); }
    AObject* getChildAt(int index) const;
    int indexOfChild(const AObject* child) const { return m_children.Find(child); }

    // Low level, no undo and no change report: takes child at index (-1 or the count: at the
    // end). 0 when child is null, already has a parent, or index is out of range.
    int insertChild(AObject* child, int index = -1);
    // Low level: gives child up (the caller owns it); 0 when it is not a child.
    int detachChild(AObject* child);

    // User level, undoable: inserts child before ref (null: at the end). The two trailing
    // arguments are the host's insertion options; redraw != 0 reports the drawing area.
    int onInsertChild(AObject* child, AObject* ref, int options, int redraw);
    // Inserts every object of list in order before ref.
    int onInsertChildren(const AObList& list, AObject* ref, int options, int redraw);
    // Removes child. With release != 0 the removed object is deleted once no undo step can
    // bring it back; with 0 the caller keeps it (it may be placed elsewhere).
    int onRemoveChild(AObject* child, int release);

    // Called by a child whose attributes changed (when its kObjNotifyParent flag is set);
    // drops the parent's cached result and passes the news up.
    virtual void onNotifyChildChangeAttribute(AObject* child);
    int getChildChangeCount() const { return m_childChanges; }

    ADatabase* getDatabase() const override;

    // --- Geometry: the union of the children; transforms reach every child -------------------
    AFRect getBoundingBox() const override;
    int applyMatrix(const AQuickMatrix& matrix) override;
    int draw(ADevice* device, ADrawInfo* info) override;

    // --- Copy and persistence ----------------------------------------------------------------
    // Copies the parent's own fields and a duplicate of every child.
    int deepCopy(const ARoot& source) override;
    // The figure part, then the number of children and each child as an object record (by
    // class name). Children of classes that cannot be read back are dropped on reading.
    int arcaSerialize(AArchive& ar) override;

private:
    void deleteChildren();

    AObList m_children;
    int m_childChanges = 0;
};
