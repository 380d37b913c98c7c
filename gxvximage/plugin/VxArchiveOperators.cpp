/*
 * Defines one archive reader per module class, each forwarding to readArchiveObject. The class
 * headers are included here because that template's dynamic_cast needs each class complete where
 * it is instantiated.
 */
#include "plugin/VxArchiveOperators.h"

#include "composition/AVXComposition.h"
#include "filters/AVXImportFilter.h"
#include "filters/AVXVExportFilter.h"
#include "image/AVXImage.h"
#include "tools/AMotionViewCreateTool.h"
#include "tools/APitchTestTool.h"
#include "tools/AVXCompositionCreateTool.h"
#include "tools/AVXCompositionEditTool.h"
#include "tools/AVXImageEditTool.h"

// The pointer passed in is overwritten in every case, so any object it held before is neither
// deleted nor kept; on a record of the wrong class it comes back null.
AArchive& operator>>(AArchive& ar, AVXImage*& object)
{
    return readArchiveObject(ar, object);
}

AArchive& operator>>(AArchive& ar, AVXComposition*& object)
{
    return readArchiveObject(ar, object);
}

AArchive& operator>>(AArchive& ar, AVXVExportFilter*& object)
{
    return readArchiveObject(ar, object);
}

AArchive& operator>>(AArchive& ar, AVXCompositionCreateTool*& object)
{
    return readArchiveObject(ar, object);
}

AArchive& operator>>(AArchive& ar, AVXCompositionEditTool*& object)
{
    return readArchiveObject(ar, object);
}

AArchive& operator>>(AArchive& ar, AVXImportFilter*& object)
{
    return readArchiveObject(ar, object);
}

AArchive& operator>>(AArchive& ar, AVXImageEditTool*& object)
{
    return readArchiveObject(ar, object);
}

AArchive& operator>>(AArchive& ar, AMotionViewCreateTool*& object)
{
    return readArchiveObject(ar, object);
}

AArchive& operator>>(AArchive& ar, APitchTestTool*& object)
{
    return readArchiveObject(ar, object);
}
