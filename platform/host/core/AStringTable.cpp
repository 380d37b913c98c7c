/*
 * Keeps the registered tables in one process-wide vector guarded by a mutex, each entry a row
 * pointer and a count. Registration and removal are keyed by the row pointer alone. find scans the
 * tables newest first and each table's rows in order.
 */
#include "host/core/AStringTable.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace {

struct Table {
    const AStringTableEntry* rows;
    size_t count;
};

// Function-local statics: modules may register from their own static initialisers, before
// this library's globals would be constructed.
std::mutex& tablesMutex()
{
    static std::mutex m;
    return m;
}

std::vector<Table>& tables()
{
    static std::vector<Table> t;
    return t;
}

}  // namespace

void AStringTable::registerTable(const AStringTableEntry* rows, size_t count)
{
    if (!rows)
        return;
    std::lock_guard lock(tablesMutex());
    auto& all = tables();
    // The duplicate check compares only the row pointer, so a repeated call with a different count
    // is ignored.
    if (std::any_of(all.begin(), all.end(), [&](const Table& t) { return t.rows == rows; }))
        return;
    all.push_back({rows, count});
}

void AStringTable::unregisterTable(const AStringTableEntry* rows)
{
    std::lock_guard lock(tablesMutex());
    auto& all = tables();
    all.erase(std::remove_if(all.begin(), all.end(), [&](const Table& t) { return t.rows == rows; }),
              all.end());
}

const char* AStringTable::find(unsigned id)
{
    std::lock_guard lock(tablesMutex());
    const auto& all = tables();
    for (auto t = all.rbegin(); t != all.rend(); ++t) {
        for (size_t i = 0; i < t->count; ++i) {
            // A row with null text is skipped, so the search goes on to older tables.
            if (t->rows[i].id == id && t->rows[i].text)
                return t->rows[i].text;
        }
    }
    return nullptr;
}

size_t AStringTable::tableCount()
{
    std::lock_guard lock(tablesMutex());
    return tables().size();
}
