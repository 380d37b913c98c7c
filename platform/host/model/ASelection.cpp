/*
 * Keeps the selected objects in an AObList in the order they were added and answers questions by
 * walking that list. Adding, removing and clearing change only the list and, when asked,
 * invalidate the whole view. getDatabase falls back from the first selected object to the view's
 * document.
 */
#include "host/model/ASelection.h"

#include "host/model/ADatabase.h"
#include "host/model/ADocView.h"
#include "host/model/ADocument.h"
#include "host/model/AObject.h"
#include "host/model/AParent.h"

AObject* ASelection::getSelectedChild(int index) const
{
    return static_cast<AObject*>(m_selected.GetAt(index));
}

int ASelection::getSelectedChildren(AObList& list) const
{
    // The list is not cleared first: the selection is appended after whatever it already holds.
    list.AddTail(m_selected);
    return m_selected.GetCount();
}

int ASelection::getUnlockedChildren(AObList& list, int topLevelOnly) const
{
    int added = 0;
    for (ARoot* item : m_selected) {
        auto* object = static_cast<AObject*>(item);
        if (object->isLocked())
            continue;
        // Only the direct parent is checked, so a child whose parent is unselected but whose
        // grandparent is selected is still added.
        if (topLevelOnly && object->getParent() && isSelected(object->getParent()))
            continue;
        list.AddTail(object);
        ++added;
    }
    return added;
}

bool ASelection::hasOnly(const char* className, int flags) const
{
    if (m_selected.IsEmpty() || !className)
        return false;
    for (ARoot* item : m_selected)
        if (item->getClassName() != className)
            return false;
    return true;
}

bool ASelection::isSelected(const AObject* object) const
{
    return m_selected.Find(object) >= 0;
}

int ASelection::addSelection(AObject* object, int flags, int wantRedraw)
{
    if (!object)
        return 0;
    // Adding an object that is already selected keeps its place in the order, yet still redraws
    // and returns 1.
    if (!isSelected(object))
        m_selected.AddTail(object);
    redraw(wantRedraw);
    return 1;
}

int ASelection::removeSelection(AObject* object, int wantRedraw)
{
    if (!m_selected.Remove(object))
        return 0;
    redraw(wantRedraw);
    return 1;
}

void ASelection::resetSelection(int wantRedraw)
{
    m_selected.RemoveAll();
    redraw(wantRedraw);
}

AFRect ASelection::getBoundingBox() const
{
    AFRect box;
    for (ARoot* item : m_selected)
        box = box.Union(static_cast<AObject*>(item)->getBoundingBox());
    return box;
}

ADatabase* ASelection::getDatabase() const
{
    // A first selected object without a database falls through to the document's database 0.
    if (AObject* first = getSelectedChild(0))
        if (ADatabase* db = first->getDatabase())
            return db;
    if (m_view && m_view->GetDocument())
        return m_view->GetDocument()->getDatabase(0);
    return nullptr;
}

void ASelection::redraw(int wanted) const
{
    // The whole view is invalidated, not just the area of the objects that changed.
    if (wanted && m_view)
        m_view->invalidate();
}
