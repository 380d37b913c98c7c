#include "plugin/VxArchiveOperators.h"

#include "image/AVXImage.h"

AArchive& operator>>(AArchive& ar, AVXImage*& object)
{
    return readArchiveObject(ar, object);
}
