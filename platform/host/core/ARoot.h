// ARoot: the base of every object the host creates by class name, whether it comes from the
// host itself or from a plug-in's export list. It carries the class identity, the version the
// class stores with, copying, and persistence through an AArchive.
#pragma once

class AArchive;
class AString;

class ARoot {
public:
    virtual ~ARoot() = default;

    // The name under which the host creates and stores instances of the class.
    virtual const AString& getClassName() const = 0;
    // String and bitmap resource IDs shown by the host for the class; 0 when it has none.
    virtual unsigned getDisplayNameID() const { return 0; }
    virtual unsigned getDisplayIconID() const { return 0; }
    // A new default instance of the same class, or null when allocation fails.
    virtual ARoot* createInstance() const = 0;
    // The class version written with stored objects.
    virtual int getVersion() const { return 0; }
    // Makes this object a copy of source (same class); 1 on success, 0 on failure.
    virtual int deepCopy(const ARoot& source) { return 0; }
    // Writes or reads the object's fields depending on the archive's direction; 1 on success.
    virtual int arcaSerialize(AArchive& ar) { return 1; }
};
