/*
 * Keeps one process-wide vector of entries behind one mutex; each public call takes the lock, and
 * findLocked does the name search for callers that already hold it. An export list is validated
 * and copied into rows before the lock is taken, then appended in one step only when no row
 * clashes, so a refused list leaves the registry unchanged. Each entry remembers its source list,
 * which lets unregisterExportList and unregisterClass remove only their own rows.
 */
#include "host/core/AClassRegistry.h"

#include "host/core/APlugInModule.h"
#include "status/Status.h"

#include <algorithm>
#include <mutex>
#include <set>

namespace {

// Function-local statics: modules and host classes may register from static initialisers.
std::mutex& registryMutex()
{
    static std::mutex m;
    return m;
}

std::vector<AClassRegistry::Entry>& registry()
{
    static std::vector<AClassRegistry::Entry> entries;
    return entries;
}

// The caller holds the lock.
const AClassRegistry::Entry* findLocked(const std::string& name)
{
    // A linear search in registration order; both register calls refuse a taken name, so the first
    // match is the only one.
    for (const auto& entry : registry()) {
        if (entry.className == name)
            return &entry;
    }
    return nullptr;
}

}  // namespace

int AClassRegistry::registerExportList(const APlugInExportEntry* list, std::string& error)
{
    if (const gxv::Status valid = APlugInModule::validateList(list); !valid) {
        error = valid.reason();
        return 0;
    }

    std::vector<Entry> rows;
    std::set<std::string> names;
    // Starts after the opening row at index 0 and stops at the closing row, both of which
    // validateList has already accepted.
    for (const APlugInExportEntry* row = list + 1; row->kind != kExportEnd; ++row) {
        Entry entry;
        entry.className = row->className;
        entry.kind = row->kind;
        entry.flags = row->flags;
        // A null edit tool name becomes the empty string that Entry uses for none.
        entry.editToolClassName = row->editToolClassName ? row->editToolClassName : "";
        entry.createInstance = row->createInstance;
        entry.getDisplayNameID = row->getDisplayNameID;
        entry.getDisplayIconID = row->getDisplayIconID;
        entry.list = list;
        // A name repeated inside the list itself is caught here, before the lock, even when no
        // copy of it is registered yet.
        if (!names.insert(entry.className).second) {
            error = "the export list names class \"" + entry.className + "\" twice";
            return 0;
        }
        rows.push_back(std::move(entry));
    }

    std::lock_guard lock(registryMutex());
    for (const Entry& entry : rows) {
        // Every row is checked before any is added; the suffix separates a second registration of
        // this same list from a clash with another source.
        if (const Entry* taken = findLocked(entry.className)) {
            error = "class \"" + entry.className + "\" is already registered" +
                    (taken->list == list ? " by this export list" : "");
            return 0;
        }
    }
    auto& all = registry();
    all.insert(all.end(), rows.begin(), rows.end());
    return 1;
}

int AClassRegistry::registerExportList(const APlugInExportEntry* list)
{
    std::string error;
    return registerExportList(list, error);
}

void AClassRegistry::unregisterExportList(const APlugInExportEntry* list)
{
    // Host classes carry a null list, so without this check a null argument would erase all of
    // them.
    if (!list)
        return;
    std::lock_guard lock(registryMutex());
    auto& all = registry();
    all.erase(std::remove_if(all.begin(), all.end(), [&](const Entry& e) { return e.list == list; }),
              all.end());
}

int AClassRegistry::registerClass(const char* className, Factory factory, int32_t kind)
{
    if (!className || !*className || !factory)
        return 0;
    std::lock_guard lock(registryMutex());
    if (findLocked(className))
        return 0;
    Entry entry;
    entry.className = className;
    entry.kind = kind;
    entry.createInstance = factory;
    registry().push_back(std::move(entry));
    return 1;
}

void AClassRegistry::unregisterClass(const char* className)
{
    if (!className)
        return;
    std::lock_guard lock(registryMutex());
    auto& all = registry();
    // Only host classes (null list) match, so this call never removes a row that an export list
    // registered.
    all.erase(std::remove_if(all.begin(), all.end(),
                             [&](const Entry& e) { return !e.list && e.className == className; }),
              all.end());
}

ARoot* AClassRegistry::create(const char* className)
{
    gxv::Expected<ARoot*> made = make(className);
    return made ? *made : nullptr;
}

gxv::Expected<ARoot*> AClassRegistry::make(const char* className)
{
    // The factory pointer is copied out under the lock, so the vector may change or the entry be
    // removed while the factory runs.
    Factory factory = nullptr;
    {
        std::lock_guard lock(registryMutex());
        const Entry* entry = className ? findLocked(className) : nullptr;
        if (!entry)
            return gxv::Status::failure(std::string("no class named ") + (className ? className : "(none)") +
                                        " is registered");
        factory = entry->createInstance;
    }
    // The factory runs without the lock: a constructor may itself look classes up.
    try {
        // A null result and a thrown exception both become failures naming the class; create turns
        // either into nullptr.
        if (ARoot* made = factory())
            return made;
        return gxv::Status::failure(std::string("the factory of ") + className + " made nothing");
    } catch (...) {
        return gxv::Status::failure(std::string("making a ") + className +
                                    " failed: " + gxv::currentExceptionReason());
    }
}

bool AClassRegistry::isRegistered(const char* className)
{
    std::lock_guard lock(registryMutex());
    // className is tested first because a null pointer cannot be turned into the std::string that
    // findLocked takes.
    return className && findLocked(className);
}

bool AClassRegistry::find(const char* className, Entry& entry)
{
    std::lock_guard lock(registryMutex());
    const Entry* found = className ? findLocked(className) : nullptr;
    if (!found)
        return false;
    // The entry is copied so that the caller holds nothing pointing into the vector once the lock
    // is released.
    entry = *found;
    return true;
}

std::vector<AClassRegistry::Entry> AClassRegistry::entries()
{
    std::lock_guard lock(registryMutex());
    // Returns a copy of the whole vector taken under the lock.
    return registry();
}
