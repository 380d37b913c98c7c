// The export list a plug-in module hands to the host through APlugInExportGetList. The layout is
// fixed (two 32-bit fields, then pointers) so that a host written in C can read it too.
#pragma once

#include <cstdint>

class ARoot;

enum APlugInExportKind : int32_t {
    kExportEnd = 0,          // closes the list; every field zero
    kExportObjectClass = 1,  // a document object class, with its edit tool
    kExportTool = 2,
    kExportListStart = 3,  // opens the list; only the kind is set
    kExportImportFilter = 4,
    kExportExportFilter = 5,
};

struct APlugInExportEntry {
    int32_t kind;
    int32_t flags;
    const char* className;
    const char* editToolClassName;
    ARoot* (*createInstance)();
    unsigned (*getDisplayNameID)();
    unsigned (*getDisplayIconID)();
};

// The module's entry point, looked up by its plain name.
extern "C" typedef const APlugInExportEntry* (*APlugInExportGetListFn)();
inline constexpr const char* kPlugInExportGetListSymbol = "APlugInExportGetList";
