// HostSession: what one run of gxhost sets up before any command runs: the module loaded from
// beside the executable (or from --module), its classes known to the host by name.
#pragma once

#include "host/APlugInModule.h"

#include <memory>
#include <string>

class HostSession {
public:
    // Loads the module; false with a reason in error when it cannot be used.
    bool open(const std::string& modulePath, std::string& error);
    const APlugInModule& module() const { return *m_module; }

    // The module file that sits beside the running executable.
    static std::string defaultModulePath();

private:
    std::unique_ptr<APlugInModule> m_module;
};
