/*
 * Implements flag and capability bit edits, and the walk up parents for lock state, database and
 * document. It also sends change reports into the document's undo list and dirty area. Copying,
 * duplication, archiving of name, flags and capabilities, and the lazily rebuilt render result are
 * handled here too.
 */
#include "host/model/AObject.h"

#include "host/core/AArchive.h"
#include "host/model/ADatabase.h"
#include "host/model/ADocument.h"
#include "host/model/AParent.h"
#include "host/model/AResult.h"
#include "host/model/AUndoRedoOp.h"

#include <memory>

AObject::AObject() = default;
AObject::~AObject() = default;

void AObject::setObjectFlags(unsigned flags, int on)
{
    // on nonzero sets every bit in flags; zero clears them, leaving other bits alone.
    m_flags = on ? (m_flags | flags) : (m_flags & ~flags);
}

void AObject::setObjectCaps(unsigned caps, int on)
{
    m_caps = on ? (m_caps | caps) : (m_caps & ~caps);
}

bool AObject::isLocked() const
{
    // A lock on any ancestor counts, so children of a locked group are locked too.
    for (const AObject* o = this; o; o = o->getParent())
        if (o->hasObjectFlag(kObjLocked))
            return true;
    return false;
}

ADatabase* AObject::getDatabase() const
{
    return m_parent ? m_parent->getDatabase() : nullptr;
}

ADocument* AObject::getDocument() const
{
    ADatabase* db = getDatabase();
    return db ? db->getOwnerDocument() : nullptr;
}

int AObject::reportChange(AUndoRedoOp* op, int flags)
{
    // Taking ownership at once means op is deleted on every path that does not hand it to the undo
    // list.
    std::unique_ptr<AUndoRedoOp> owned(op);
    // The cached result is dropped even when the object sits in no document.
    invalidateResult();
    ADocument* doc = getDocument();
    if (!doc)
        return 1;
    doc->setModified(true);
    if (owned)
        doc->getUndoList().addOp(owned.release());
    return 1;
}

void AObject::reportChange_DrawArea()
{
    if (ADocument* doc = getDocument())
        doc->addDirtyArea(getBoundingBox());
}

int AObject::deepCopy(const ARoot& source)
{
    auto* other = dynamic_cast<const AObject*>(&source);
    if (!other)
        return 0;
    m_name = other->m_name;
    m_flags = other->m_flags;
    m_caps = other->m_caps;
    // The parent and the render result are not copied; the copy must build its own result.
    m_resultValid = false;
    return 1;
}

AObject* AObject::duplicate() const
{
    // The guard deletes the new instance when it is not an AObject or its copy fails.
    std::unique_ptr<ARoot> copy(createInstance());
    auto* object = dynamic_cast<AObject*>(copy.get());
    if (!object || !object->deepCopy(*this))
        return nullptr;
    copy.release();
    return object;
}

int AObject::arcaSerialize(AArchive& ar)
{
    ar.TagStart();
    ar.Tag(1);
    ar.exchange(m_name);
    ar.Tag(2);
    ar.exchange(m_flags);
    ar.Tag(3);
    ar.exchange(m_caps);
    ar.TagEnd();
    return ar.good() ? 1 : 0;
}

AResult* AObject::getResult()
{
    // A kept result is reused only while the object has not changed since it was made.
    if (m_result && isResultValid())
        return m_result.get();
    // getNewResult may drop the kept result itself; the new one replaces whatever is left.
    AResult* made = getNewResult();
    // reset deletes any previous result. A null from getNewResult leaves no result and the flag
    // unset.
    m_result.reset(made);
    if (made)
        setResultValid();
    return made;
}

void AObject::destroyResult()
{
    m_result.reset();
}
