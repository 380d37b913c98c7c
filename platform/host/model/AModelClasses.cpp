/*
 * Fills the class registry once with the model classes a document can name in its archive. The
 * call_once guard makes repeated or concurrent calls harmless.
 */
#include "host/model/AModelClasses.h"

#include "host/core/AClassRegistry.h"
#include "host/model/ABitmap.h"
#include "host/model/ADatabase.h"
#include "host/model/AGroup.h"
#include "host/model/ATransparentBitmap.h"

#include <mutex>

namespace {

ARoot* makeDatabase()
{
    return new ADatabase();
}

}  // namespace

void registerModelClasses()
{
    static std::once_flag once;
    // A second registration of the same names never happens, even if several threads call at once.
    std::call_once(once, [] {
        AClassRegistry::registerClass("ABitmap", &ABitmap::stcreateInstance);
        AClassRegistry::registerClass("ATransparentBitmap", &ATransparentBitmap::stcreateInstance);
        AClassRegistry::registerClass("AGroup", &AGroup::stcreateInstance);
        AClassRegistry::registerClass("ADatabase", &makeDatabase);
    });
}
