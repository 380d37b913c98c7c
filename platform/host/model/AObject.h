// AObject: a document object of the host. Every object in a document's tree has flags (what
// the host does with it), capabilities (what commands may do to it), a name and a parent.
// Changes are reported through the object: reportChange hands the undo operation to the
// document's undo list and reportChange_DrawArea marks the object's area for redrawing.
#pragma once

#include "host/core/AGeometry.h"
#include "host/core/ARoot.h"
#include "host/core/AString.h"

#include <memory>

class AArchive;
class ADatabase;
class ADevice;
class ADocument;
class ADrawInfo;
class AParent;
class AResult;
class AUndoRedoOp;

// Object flags. A new object starts with kRecordUndo and kNotifyParent set.
enum EObjectFlags : unsigned {
    kObjLocked = 0x10,             // the user locked the object: edits are refused
    kObjNotifyParent = 0x1000000,  // tell the parent of changes (onNotifyChildChangeAttribute)
    kObjHidden = 0x8000000,        // drawn as nothing
    kObjOwnMatrix = 0x20000000,    // the object's matrix was set apart from its owner's
    kObjRecordUndo = 0x40000000,   // changes are recorded as undo operations
};

// Capabilities: commands test these before they offer themselves for an object.
enum EObjectCaps : unsigned {
    kCapEditPixels = 0x800,  // raster commands (filters, retouching, resizing) may run
    kCapRotate = 0x1000,
    kCapSkew = 0x10000,
    kCapConvertToPath = 0x40000,
    kCapAll = kCapEditPixels | kCapRotate | kCapSkew | kCapConvertToPath,
};

class AObject : public ARoot {
public:
    AObject();
    ~AObject() override;

    // --- Flags, capabilities, name -----------------------------------------------------------
    unsigned getObjectFlags() const { return m_flags; }
    bool hasObjectFlag(unsigned flag) const { return (m_flags & flag) == flag; }
    // Sets (on != 0) or clears the given flag bits.
    void setObjectFlags(unsigned flags, int on);
    unsigned getObjectCaps() const { return m_caps; }
    bool hasObjectCap(unsigned cap) const { return (m_caps & cap) == cap; }
    void setObjectCaps(unsigned caps, int on);
    const AString& getName() const { return m_name; }
    void setName(const char* name) { m_name = name; }
    // True when the object or one of its parents is locked.
    bool isLocked() const;

    // --- Place in the document ---------------------------------------------------------------
    AParent* getParent() const { return m_parent; }
    // Set by the parent when it takes or gives up the object.
    void setParent(AParent* parent) { m_parent = parent; }
    // The database at the root of the object's tree, or null when it is in none.
    virtual ADatabase* getDatabase() const;
    // The document that holds the object's database, or null.
    ADocument* getDocument() const;

    // --- Geometry and drawing ----------------------------------------------------------------
    // The area the object covers in document units (inches); empty for objects without one.
    virtual AFRect getBoundingBox() const { return {}; }
    // Draws the object on device; 1 drawn (or hidden), 0 nothing to draw.
    virtual int draw(ADevice* device, ADrawInfo* info) { return 0; }

    // --- Change reporting --------------------------------------------------------------------
    // Hands op to the undo list of the object's document, which owns it from then on; without
    // a document (or with op null) op is deleted. The document counts as modified. Returns 1.
    int reportChange(AUndoRedoOp* op, int flags);
    // Marks the area the object covers now as needing a redraw; called before and after a
    // change so both the old and the new area are redrawn.
    void reportChange_DrawArea();
    // Drops what the object has cached from its content (its render result).
    virtual void invalidateResult() { m_resultValid = false; }
    bool isResultValid() const { return m_resultValid; }
    void setResultValid() { m_resultValid = true; }

    // --- Render result -----------------------------------------------------------------------
    // A new render result for output, owned by the caller; null for objects that draw
    // themselves directly (the default).
    virtual AResult* getNewResult() { return nullptr; }
    // The result the host keeps for the object, made anew once the object has changed; null
    // when the object has none.
    AResult* getResult();
    // Deletes the kept result.
    void destroyResult();

    // --- Copy and persistence ----------------------------------------------------------------
    // Copies name, flags and capabilities of another AObject; 0 when source is not one.
    int deepCopy(const ARoot& source) override;
    // A new object of the same class made a copy of this one; null on failure. Owned by the
    // caller.
    AObject* duplicate() const;
    // The object part of the record: name, flags, capabilities.
    int arcaSerialize(AArchive& ar) override;

private:
    AParent* m_parent = nullptr;
    AString m_name;
    unsigned m_flags = kObjRecordUndo | kObjNotifyParent;
    unsigned m_caps = kCapAll;
    bool m_resultValid = false;
    std::unique_ptr<AResult> m_result;
};
