/*
 * Makes the host's own classes creatable by name through AClassRegistry; ADatabase and AMergeTool
 * get small factories here, the others use their own stcreateInstance.
 */
#include "host/AHostClasses.h"

#include "host/ABitmap.h"
#include "host/AClassRegistry.h"
#include "host/ADatabase.h"
#include "host/AGroup.h"
#include "host/AMergeTool.h"
#include "host/ATransparentBitmap.h"

#include <mutex>

namespace {

ARoot* makeDatabase() { return new ADatabase(); }
ARoot* makeMergeTool() { return new AMergeTool(); }

}  // namespace

void registerHostClasses() {
    // call_once lets any number of callers, on any thread, register each class once.
    static std::once_flag once;
    std::call_once(once, [] {
        AClassRegistry::registerClass("ABitmap", &ABitmap::stcreateInstance);
        AClassRegistry::registerClass("ATransparentBitmap", &ATransparentBitmap::stcreateInstance);
        AClassRegistry::registerClass("AGroup", &AGroup::stcreateInstance);
        AClassRegistry::registerClass("ADatabase", &makeDatabase);
        AClassRegistry::registerClass("AMergeTool", &makeMergeTool, kExportTool);
    });
}
