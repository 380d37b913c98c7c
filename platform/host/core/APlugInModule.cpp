/*
 * Loads a plug-in shared library and accepts it only when its export list has the expected shape.
 * load opens the library, looks up the list's entry point, calls it once and passes the result to
 * validateList. Each failure after the library is opened closes it again before the reason is
 * returned. On success the object keeps the handle, the list pointer and a pointer to each
 * registration row. All of these point into the module's memory, so they are usable only until the
 * destructor closes the library.
 */
#include "host/core/APlugInModule.h"

#include <dlfcn.h>

namespace {

// True only when all seven fields are zero or null, the form the closing row must take.
bool isAllZero(const APlugInExportEntry& row)
{
    return row.kind == 0 && row.flags == 0 && !row.className && !row.editToolClassName &&
           !row.createInstance && !row.getDisplayNameID && !row.getDisplayIconID;
}

bool isKnownKind(int32_t kind)
{
    return kind == kExportObjectClass || kind == kExportTool || kind == kExportImportFilter ||
           kind == kExportExportFilter;
}

}  // namespace

gxv::Status APlugInModule::validateList(const APlugInExportEntry* list, int maxRows)
{
    if (!list)
        return gxv::Status::failure("the module returned no export list");
    if (list[0].kind != kExportListStart)
        return gxv::Status::failure("the export list does not open with a row of kind 3");
    // Row 0 was checked above, so the scan starts at 1. With maxRows 256, rows 1 to 256 may be
    // registrations and row 257 must then be the closing row, which is why the loop runs maxRows +
    // 1 times.
    for (int i = 1; i <= maxRows + 1; ++i) {
        const APlugInExportEntry& row = list[i];
        // A kind of 0 ends the scan either way; any non-zero field in that row rejects the whole
        // list.
        if (row.kind == kExportEnd) {
            if (isAllZero(row))
                return gxv::Status::ok();
            return gxv::Status::failure("the closing row of the export list is not all zero");
        }
        if (!isKnownKind(row.kind))
            return gxv::Status::failure("export row " + std::to_string(i) + " has unknown kind " +
                                        std::to_string(row.kind));
        if (!row.className || !*row.className || !row.createInstance)
            return gxv::Status::failure("export row " + std::to_string(i) +
                                        " has no class name or no factory");
    }
    return gxv::Status::failure("the export list has no closing row within " + std::to_string(maxRows) +
                                " rows");
}

gxv::Expected<std::unique_ptr<APlugInModule>> APlugInModule::load(const std::string& path)
{
    // RTLD_LOCAL keeps the module's own symbols out of the host's namespace; the host reaches
    // the module only through its export list.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        return gxv::Status::failure("cannot load module " + path + ": " + (why ? why : "unknown error"));
    }
    // dlsym yields null when the library has no symbol of that name.
    auto getList = reinterpret_cast<APlugInExportGetListFn>(dlsym(handle, kPlugInExportGetListSymbol));
    if (!getList) {
        dlclose(handle);
        return gxv::Status::failure("module " + path + " does not export " + kPlugInExportGetListSymbol);
    }
    const APlugInExportEntry* list = getList();
    if (const gxv::Status valid = validateList(list); !valid) {
        dlclose(handle);
        return valid.prefixed("module " + path + ": ");
    }
    std::unique_ptr<APlugInModule> module(new APlugInModule);
    module->m_handle = handle;
    module->m_list = list;
    module->m_path = path;
    // validateList has already found a closing row, so this walk stops there and collects only the
    // rows between.
    for (const APlugInExportEntry* row = list + 1; row->kind != kExportEnd; ++row)
        module->m_rows.push_back(row);
    return module;
}

APlugInModule::~APlugInModule()
{
    // After dlclose the library may be unmapped, so exportList and registrations must not be used
    // once the module is destroyed.
    if (m_handle)
        dlclose(m_handle);
}
