// The module's export list: every class it contributes to the host, in the order the host
// expects them. Rows are added here as their classes are built; the list is static and
// read-only, and the host reads it until the closing row.
#include "plugin/APlugInExportList.h"

namespace {

const APlugInExportEntry kExportList[] = {
    {kExportListStart, 0, nullptr, nullptr, nullptr, nullptr, nullptr},
    {kExportEnd, 0, nullptr, nullptr, nullptr, nullptr, nullptr},
};

}  // namespace

extern "C" const APlugInExportEntry* APlugInExportGetList()
{
    return kExportList;
}
