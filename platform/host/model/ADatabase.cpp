/*
 * Insertion goes to onInsertChild; removal goes through each object's own parent once it is
 * confirmed to be in this database; the visibility query filters top-level children by the hidden
 * flag and a box test.
 */
#include "host/model/ADatabase.h"

ADatabase::ADatabase() = default;
ADatabase::~ADatabase() = default;

const AString& ADatabase::stgetClassName()
{
    static const AString name("ADatabase");
    return name;
}

int ADatabase::insertObject(AObject* object, AObject* ref, int options, int redraw)
{
    return onInsertChild(object, ref, options, 1);
}

int ADatabase::removeObjects(const AObList& list, int release)
{
    int done = 1;
    for (ARoot* item : list) {
        auto* object = dynamic_cast<AObject*>(item);
        AParent* parent = object ? object->getParent() : nullptr;
        // An object that has no parent, sits in another database, or is refused makes the result
        // 0, but the rest of the list is still tried.
        if (!parent || parent->getDatabase() != this || !parent->onRemoveChild(object, release))
            done = 0;
    }
    return done;
}

int ADatabase::getAllVisibleObjects(AObList& list, const AFRect* box, int touching) const
{
    int added = 0;
    for (ARoot* item : getChildren()) {
        auto* object = static_cast<AObject*>(item);
        if (object->hasObjectFlag(kObjHidden))
            continue;
        if (box) {
            AFRect bounds = object->getBoundingBox();
            bool meets = !bounds.Intersect(*box).IsRectEmpty();
            bool inside = bounds.left >= box->left && bounds.top >= box->top && bounds.right <= box->right &&
                          bounds.bottom <= box->bottom;
            // With box 0,0-10,10 and bounds 5,5-15,15, the two meet but the bounds are not inside,
            // so only touching keeps the object.
            if (touching ? !meets : !inside)
                continue;
        }
        list.AddTail(object);
        ++added;
    }
    return added;
}
