/*
 * Registers the model classes, then the merge tool and bitmap import filter factories, all inside
 * one call_once, so repeated or concurrent calls register them only once.
 */
#include "host/tools/AHostClasses.h"

#include "host/core/AClassRegistry.h"
#include "host/formats/ABitmapImportFilter.h"
#include "host/model/AModelClasses.h"
#include "host/tools/AMergeTool.h"

#include <mutex>

namespace {

ARoot* makeMergeTool()
{
    // Factory the registry calls to create an AMergeTool by name.
    return new AMergeTool();
}

}  // namespace

void registerHostClasses()
{
    static std::once_flag once;
    std::call_once(once, [] {
        registerModelClasses();
        AClassRegistry::registerClass("AMergeTool", &makeMergeTool, kExportTool);
        AClassRegistry::registerClass("ABitmapImportFilter", &ABitmapImportFilter::stcreateInstance,
                                      kExportImportFilter);
    });
}
