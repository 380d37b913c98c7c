// The module's string table: every text the module shows, by resource ID. It is registered
// with the host while the module is loaded, so AString::LoadStringA finds the texts.
#pragma once

#include "host/core/AStringTable.h"

#include <cstddef>

class VxStringTable {
public:
    static const AStringTableEntry* rows();
    static size_t count();
};
