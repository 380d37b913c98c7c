// Reading the module's objects out of a host archive by pointer, as the host's own classes are
// read: `ar >> image` reads the next object record, makes the object by its stored class name
// and hands it over. The caller owns what it gets.
#pragma once

#include "host/core/AArchive.h"
#include "host/core/ARoot.h"

class AMotionViewCreateTool;
class APitchTestTool;
class AVXComposition;
class AVXCompositionCreateTool;
class AVXCompositionEditTool;
class AVXImage;
class AVXImageEditTool;
class AVXImportFilter;
class AVXVExportFilter;

// The one body behind every operator below. A record of another class gives null: the object
// that was made is deleted rather than handed out under the wrong type. A null or damaged
// record gives null too. T must be complete where this is instantiated.
template <class T>
AArchive& readArchiveObject(AArchive& ar, T*& object)
{
    ARoot* read = ar.arcaReadObject();
    object = dynamic_cast<T*>(read);
    if (!object)
        delete read;
    return ar;
}

AArchive& operator>>(AArchive& ar, AVXImage*& object);
AArchive& operator>>(AArchive& ar, AVXComposition*& object);
AArchive& operator>>(AArchive& ar, AVXVExportFilter*& object);
AArchive& operator>>(AArchive& ar, AVXCompositionCreateTool*& object);
AArchive& operator>>(AArchive& ar, AVXCompositionEditTool*& object);
AArchive& operator>>(AArchive& ar, AVXImportFilter*& object);
AArchive& operator>>(AArchive& ar, AVXImageEditTool*& object);
AArchive& operator>>(AArchive& ar, AMotionViewCreateTool*& object);
AArchive& operator>>(AArchive& ar, APitchTestTool*& object);
