// AStringTable: the process-wide set of string tables behind AString::LoadStringA. A module
// registers its table (id -> text) when it is loaded and unregisters it before it is unloaded,
// so no text pointer outlives the module that owns it. Look-ups search every registered table,
// the most recently registered first, so a module can override a host text.
#pragma once

#include <cstddef>

struct AStringTableEntry {
    unsigned id;
    const char* text;
};

class AStringTable {
public:
    // Registers count rows; the rows must stay valid until unregisterTable. Registering the
    // same table twice has no further effect.
    static void registerTable(const AStringTableEntry* rows, size_t count);
    // Removes the table whose rows start at rows; unknown tables are ignored.
    static void unregisterTable(const AStringTableEntry* rows);
    // The text of id, or null when no registered table has it.
    static const char* find(unsigned id);
    // Number of registered tables (tests and diagnostics).
    static size_t tableCount();
};
