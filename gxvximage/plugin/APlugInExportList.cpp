// The module's export list: every class it contributes to the host, in the order the host
// expects them. Rows are added here as their classes are built; the list is static and
// read-only, and the host reads it until the closing row.
#include "plugin/APlugInExportList.h"

#include "composition/AVXComposition.h"
#include "filters/AVXImportFilter.h"
#include "filters/AVXVExportFilter.h"
#include "image/AVXImage.h"

#include "tools/ADepthViewsCreateTool.h"
#include "tools/AMotionViewCreateTool.h"
#include "tools/AVXImageEditTool.h"
#include "tools/APitchTestTool.h"
#include "tools/AVXCompositionCreateTool.h"
#include "tools/AVXCompositionEditTool.h"

namespace {

// Tools and filters show no display name or icon of their own.
unsigned noDisplayId()
{
    return 0;
}

const APlugInExportEntry kExportList[] = {
    {kExportListStart, 0, nullptr, nullptr, nullptr, nullptr, nullptr},
    {kExportImportFilter, 0, "AVXImportFilter", nullptr, &AVXImportFilter::stcreateInstance, &noDisplayId,
     &noDisplayId},
    {kExportExportFilter, 0, "AVXVExportFilter", nullptr, &AVXVExportFilter::stcreateInstance, &noDisplayId,
     &noDisplayId},
    {kExportTool, 0, "AVXImageEditTool", nullptr, &AVXImageEditTool::stcreateInstance, &noDisplayId,
     &noDisplayId},
    {kExportObjectClass, 0x1000, "AVXImage", "AVXImageEditTool", &AVXImage::stcreateInstance,
     &AVXImage::stgetDisplayNameID, &AVXImage::stgetDisplayIconID},
    {kExportTool, 0, "AMotionViewCreateTool", nullptr, &AMotionViewCreateTool::stcreateInstance, &noDisplayId,
     &noDisplayId},
    {kExportTool, 0, "APitchTestTool", nullptr, &APitchTestTool::stcreateInstance, &noDisplayId,
     &noDisplayId},
    {kExportTool, 0, "AVXCompositionEditTool", nullptr, &AVXCompositionEditTool::stcreateInstance,
     &noDisplayId, &noDisplayId},
    {kExportObjectClass, 0x1000, "AVXComposition", "AVXCompositionEditTool",
     &AVXComposition::stcreateInstance, &AVXComposition::stgetDisplayNameID,
     &AVXComposition::stgetDisplayIconID},
    {kExportTool, 0, "AVXCompositionCreateTool", nullptr, &AVXCompositionCreateTool::stcreateInstance,
     &noDisplayId, &noDisplayId},
    {kExportTool, 0, "ADepthViewsCreateTool", nullptr, &ADepthViewsCreateTool::stcreateInstance, &noDisplayId,
     &noDisplayId},
    {kExportEnd, 0, nullptr, nullptr, nullptr, nullptr, nullptr},
};

}  // namespace

extern "C" const APlugInExportEntry* APlugInExportGetList()
{
    return kExportList;
}
