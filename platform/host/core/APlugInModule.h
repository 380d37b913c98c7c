// APlugInModule: one plug-in module loaded into the host process. Loading opens the shared
// library, looks up its export list by the entry point's plain name and checks the list's
// shape before the host trusts any row of it; the module stays loaded while the object lives.
#pragma once

#include "host/core/APlugInExport.h"

#include "status/Expected.h"

#include <memory>
#include <string>
#include <vector>

class APlugInModule {
public:
    // Loads the module at path; a failure with the reason when it cannot be used.
    static gxv::Expected<std::unique_ptr<APlugInModule>> load(const std::string& path);
    ~APlugInModule();

    APlugInModule(const APlugInModule&) = delete;
    APlugInModule& operator=(const APlugInModule&) = delete;

    // The module's export list, exactly as the module returned it (row 0 is the opening row).
    const APlugInExportEntry* exportList() const { return m_list; }
    // The registration rows between the opening and the closing row.
    const std::vector<const APlugInExportEntry*>& registrations() const { return m_rows; }
    const std::string& path() const { return m_path; }

    // Checks a list's shape: opening row of kind 3, rows of known kinds with a class name and a
    // factory, a closing row that is all zero, and at most maxRows rows in between.
    static gxv::Status validateList(const APlugInExportEntry* list, int maxRows = 256);

private:
    APlugInModule() = default;

    void* m_handle = nullptr;
    const APlugInExportEntry* m_list = nullptr;
    std::vector<const APlugInExportEntry*> m_rows;
    std::string m_path;
};
