#include "host/core/APlugInModule.h"

#include <dlfcn.h>

namespace {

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

bool APlugInModule::validateList(const APlugInExportEntry* list, std::string& error, int maxRows)
{
    if (!list) {
        error = "the module returned no export list";
        return false;
    }
    if (list[0].kind != kExportListStart) {
        error = "the export list does not open with a row of kind 3";
        return false;
    }
    for (int i = 1; i <= maxRows + 1; ++i) {
        const APlugInExportEntry& row = list[i];
        if (row.kind == kExportEnd) {
            if (isAllZero(row))
                return true;
            error = "the closing row of the export list is not all zero";
            return false;
        }
        if (!isKnownKind(row.kind)) {
            error = "export row " + std::to_string(i) + " has unknown kind " + std::to_string(row.kind);
            return false;
        }
        if (!row.className || !*row.className || !row.createInstance) {
            error = "export row " + std::to_string(i) + " has no class name or no factory";
            return false;
        }
    }
    error = "the export list has no closing row within " + std::to_string(maxRows) + " rows";
    return false;
}

std::unique_ptr<APlugInModule> APlugInModule::load(const std::string& path, std::string& error)
{
    // RTLD_LOCAL keeps the module's own symbols out of the host's namespace; the host reaches
    // the module only through its export list.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        error = "cannot load module " + path + ": " + (why ? why : "unknown error");
        return nullptr;
    }
    auto getList = reinterpret_cast<APlugInExportGetListFn>(dlsym(handle, kPlugInExportGetListSymbol));
    if (!getList) {
        error = "module " + path + " does not export " + kPlugInExportGetListSymbol;
        dlclose(handle);
        return nullptr;
    }
    const APlugInExportEntry* list = getList();
    if (!validateList(list, error)) {
        error = "module " + path + ": " + error;
        dlclose(handle);
        return nullptr;
    }
    std::unique_ptr<APlugInModule> module(new APlugInModule);
    module->m_handle = handle;
    module->m_list = list;
    module->m_path = path;
    for (const APlugInExportEntry* row = list + 1; row->kind != kExportEnd; ++row)
        module->m_rows.push_back(row);
    return module;
}

APlugInModule::~APlugInModule()
{
    if (m_handle)
        dlclose(m_handle);
}
