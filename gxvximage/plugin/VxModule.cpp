// Module attach and detach. While the module is loaded its string table is known to the host;
// it is withdrawn before the module's memory goes away, so no text pointer outlives it.
#include "base/VxStringTable.h"

namespace {

struct ModuleLife {
    ModuleLife() { AStringTable::registerTable(VxStringTable::rows(), VxStringTable::count()); }
    ~ModuleLife() { AStringTable::unregisterTable(VxStringTable::rows()); }
};

const ModuleLife g_moduleLife;

}  // namespace
