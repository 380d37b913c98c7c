// ASelection: the objects selected in a view, in the order they were selected. The selection
// refers to objects of the view's document; it owns none of them.
#pragma once

#include "host/core/AGeometry.h"
#include "host/core/AObList.h"

class ADatabase;
class ADocView;
class AObject;

class ASelection {
public:
    explicit ASelection(ADocView* view = nullptr) : m_view(view) {}

    int numberOfSelected() const { return m_selected.GetCount(); }
    // The index-th selected object, or null.
    AObject* getSelectedChild(int index = 0) const;
    // Appends the selected objects to list; returns how many there are.
    int getSelectedChildren(AObList& list) const;
    // Appends the selected objects that are not locked; returns how many were appended.
    // topLevelOnly != 0 leaves out objects whose parent is selected too.
    int getUnlockedChildren(AObList& list, int topLevelOnly) const;
    // True when something is selected and every selected object's class name is className
    // (compared exactly; the second argument is the host's and not used).
    bool hasOnly(const char* className, int flags) const;
    bool isSelected(const AObject* object) const;

    // Adds object (once); redraw != 0 redraws the view. 0 when object is null.
    int addSelection(AObject* object, int flags, int redraw);
    // Removes object from the selection; 0 when it was not selected.
    int removeSelection(AObject* object, int redraw);
    // Clears the selection.
    void resetSelection(int redraw);

    // The union of the selected objects' bounding boxes.
    AFRect getBoundingBox() const;
    // The database of the first selected object, or the view's document's first database.
    ADatabase* getDatabase() const;

private:
    void redraw(int wanted) const;

    ADocView* m_view;
    AObList m_selected;
};
