// AClassRegistry: the process-wide map from class name to factory through which the host makes
// every object it reads from a document or the user picks: the rows of the export lists of
// loaded modules and the host's own classes. Registration is refused, as a whole, for a
// malformed list or a class name that is already taken, so a broken module cannot shadow
// another module's classes.
#pragma once

#include "host/core/APlugInExport.h"
#include "status/Expected.h"

#include <string>
#include <vector>

class ARoot;

class AClassRegistry {
public:
    using Factory = ARoot* (*)();

    struct Entry {
        std::string className;
        int32_t kind = 0;
        int32_t flags = 0;
        std::string editToolClassName;  // empty when the row has none
        Factory createInstance = nullptr;
        unsigned (*getDisplayNameID)() = nullptr;
        unsigned (*getDisplayIconID)() = nullptr;
        const APlugInExportEntry* list = nullptr;  // the export list it came from; null for the host's
    };

    // Registers every row between the opening row (kind 3) and the closing row (kind 0).
    // 1 on success; 0 with the reason in error when the list is malformed or names a class
    // that is already registered, and then nothing is registered.
    static int registerExportList(const APlugInExportEntry* list, std::string& error);
    static int registerExportList(const APlugInExportEntry* list);
    // Removes the classes that list registered; call it before the module is unloaded.
    static void unregisterExportList(const APlugInExportEntry* list);

    // Registers one of the host's own classes; 0 when the name is empty, taken or factory null.
    static int registerClass(const char* className, Factory factory, int32_t kind = kExportObjectClass);
    static void unregisterClass(const char* className);

    // A new default instance of className, or null for an unknown class or a failed factory.
    static ARoot* create(const char* className);
    // The same, with the reason when there is none: no such class, or what its factory threw.
    static gxv::Expected<ARoot*> make(const char* className);
    static bool isRegistered(const char* className);
    // A copy of the entry of className; false when there is none.
    static bool find(const char* className, Entry& entry);
    // Every registered class, in registration order.
    static std::vector<Entry> entries();
};
