#include "HostSession.h"

#include <filesystem>

bool HostSession::open(const std::string& modulePath, std::string& error)
{
    m_module = APlugInModule::load(modulePath, error);
    return m_module != nullptr;
}

std::string HostSession::defaultModulePath()
{
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    auto dir = ec ? std::filesystem::current_path() : exe.parent_path();
    return (dir / "gxvximage.so").string();
}
