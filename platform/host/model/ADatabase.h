// ADatabase: the root of a document's object tree, one per page of the document. Objects are
// put in and taken out through insertObject and removeObjects, which record undo steps in the
// document's undo list.
#pragma once

#include "host/model/AParent.h"

class ADocument;

class ADatabase : public AParent {
public:
    ADatabase();
    ~ADatabase() override;

    static const AString& stgetClassName();
    const AString& getClassName() const override { return stgetClassName(); }
    ARoot* createInstance() const override { return new ADatabase(); }

    // The document the database belongs to; set by the document.
    ADocument* getOwnerDocument() const { return m_document; }
    void setOwnerDocument(ADocument* document) { m_document = document; }
    ADatabase* getDatabase() const override { return const_cast<ADatabase*>(this); }

    // Puts object at the top of the drawing order (or before ref), undoably. The two trailing
    // arguments are the host's options. 1 done, 0 refused.
    int insertObject(AObject* object, AObject* ref = nullptr, int options = 0, int redraw = 0);
    // Takes every object of list out of the tree, undoably. release != 0: the objects are
    // deleted once no undo can bring them back; 0: the caller keeps them.
    int removeObjects(const AObList& list, int release);

    // Appends to list the visible top-level objects whose box meets box (touching != 0) or
    // lies inside it (touching == 0); every visible object when box is null. Returns the count
    // appended.
    int getAllVisibleObjects(AObList& list, const AFRect* box, int touching) const;

private:
    ADocument* m_document = nullptr;
};
