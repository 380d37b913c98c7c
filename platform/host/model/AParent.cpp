/*
 * Keeps a parent's children in an owning list whose order is drawing order. insertChild and
 * detachChild only link and unlink, set the child's parent and drop the cached result. The on...
 * operations build on them, report the drawn area and, with kObjRecordUndo set, add an undo
 * record. Geometry, drawing, copying and archiving walk the children in list order.
 */
#include "host/model/AParent.h"

#include "host/core/AArchive.h"
#include "host/model/AUROP_InsertRemoveChild.h"

#include <memory>

AParent::AParent() = default;

AParent::~AParent()
{
    deleteChildren();
}

void AParent::deleteChildren()
{
    // Each child is off the list before it is deleted, so the list never holds a deleted pointer.
    while (!m_children.IsEmpty())
        delete static_cast<AObject*>(m_children.RemoveTail());
}

AObject* AParent::getChildAt(int index) const
{
    return static_cast<AObject*>(m_children.GetAt(index));
}

int AParent::insertChild(AObject* child, int index)
{
    // A child with a parent must be detached first, so no object sits in two lists.
    if (!child || child->getParent() || child == this)
        return 0;
    if (index < 0)
        index = m_children.GetCount();
    if (!m_children.InsertAt(index, child))
        return 0;
    child->setParent(this);
    invalidateResult();
    return 1;
}

int AParent::detachChild(AObject* child)
{
    if (!child || !m_children.Remove(child))
        return 0;
    child->setParent(nullptr);
    invalidateResult();
    return 1;
}

int AParent::onInsertChild(AObject* child, AObject* ref, int options, int redraw)
{
    // A ref that is not a child fails before anything changes; a null ref gives -1, which appends.
    int index = ref ? indexOfChild(ref) : -1;
    if (ref && index < 0)
        return 0;
    if (!insertChild(child, index))
        return 0;
    if (redraw)
        child->reportChange_DrawArea();
    AUndoRedoOp* op = nullptr;
    // The undo record gets the index the child actually ended up at.
    if (hasObjectFlag(kObjRecordUndo))
        op = new AUROP_InsertRemoveChild(this, child, indexOfChild(child), true, false);
    return reportChange(op, 0);
}

int AParent::onInsertChildren(const AObList& list, AObject* ref, int options, int redraw)
{
    int done = 1;
    // A failure does not stop the loop: the rest are still inserted, and 0 is returned if any
    // failed, items that are not AObjects included.
    for (ARoot* item : list)
        if (!onInsertChild(dynamic_cast<AObject*>(item), ref, options, redraw))
            done = 0;
    return done;
}

int AParent::onRemoveChild(AObject* child, int release)
{
    int index = indexOfChild(child);
    if (index < 0)
        return 0;
    // The area is reported while the child is still in the tree, before it is unlinked.
    child->reportChange_DrawArea();
    detachChild(child);
    if (!hasObjectFlag(kObjRecordUndo) || !getDocument()) {
        // Nothing can bring it back: a released object goes now.
        if (release)
            delete child;
        return reportChange(nullptr, 0);
    }
    // With undo recorded the child is not deleted here; the release flag is handed to the undo
    // record.
    return reportChange(new AUROP_InsertRemoveChild(this, child, index, false, release != 0), 0);
}

void AParent::onNotifyChildChangeAttribute(AObject* child)
{
    ++m_childChanges;
    invalidateResult();
    if (getParent() && hasObjectFlag(kObjNotifyParent))
        getParent()->onNotifyChildChangeAttribute(this);
}

ADatabase* AParent::getDatabase() const
{
    return AObject::getDatabase();
}

AFRect AParent::getBoundingBox() const
{
    AFRect box;
    for (ARoot* item : m_children)
        box = box.Union(static_cast<AObject*>(item)->getBoundingBox());
    return box;
}

int AParent::applyMatrix(const AQuickMatrix& matrix)
{
    AFigure::applyMatrix(matrix);
    for (ARoot* item : m_children)
        if (auto* figure = dynamic_cast<AFigure*>(item))
            figure->applyMatrix(matrix);
    return 1;
}

int AParent::draw(ADevice* device, ADrawInfo* info)
{
    // A hidden parent draws no children yet returns 1; otherwise the result is nonzero if any
    // child drew, and 0 with no children.
    if (hasObjectFlag(kObjHidden))
        return 1;
    int drawn = 0;
    for (ARoot* item : m_children)
        drawn |= static_cast<AObject*>(item)->draw(device, info);
    return drawn;
}

int AParent::deepCopy(const ARoot& source)
{
    auto* other = dynamic_cast<const AParent*>(&source);
    if (!other || !AFigure::deepCopy(source))
        return 0;
    // On a failed duplicate or insert, 0 is returned with the children copied so far kept, and the
    // unique_ptr deletes the failed copy.
    deleteChildren();
    for (ARoot* item : other->m_children) {
        std::unique_ptr<AObject> copy(static_cast<AObject*>(item)->duplicate());
        if (!copy || !insertChild(copy.get()))
            return 0;
        copy.release();
    }
    return 1;
}

int AParent::arcaSerialize(AArchive& ar)
{
    ar.TagStart();
    ar.Tag(0);
    if (!AFigure::arcaSerialize(ar))
        return 0;
    ar.Tag(1);
    int32_t count = getChildCount();
    ar.exchange(count);
    if (ar.isStoring()) {
        for (ARoot* item : m_children)
            ar.arcaWriteObject(item);
    } else {
        deleteChildren();
        // Each record is read before anything is kept, so a claimed count larger than the
        // archive holds ends at the first failed read instead of allocating for it.
        for (int32_t i = 0; i < count && ar.good(); ++i) {
            std::unique_ptr<ARoot> item(ar.arcaReadObject());
            auto* child = dynamic_cast<AObject*>(item.get());
            // A record that is not an AObject, or cannot be inserted, is deleted when item leaves
            // scope.
            if (child && insertChild(child))
                item.release();
        }
    }
    ar.TagEnd();
    return ar.good() ? 1 : 0;
}
