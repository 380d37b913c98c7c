#include "serve/Workspace.h"

#include <algorithm>

namespace fs = std::filesystem;

Workspace::Workspace(const fs::path& root) : m_root(fs::canonical(root)) {}

bool Workspace::isInside(const fs::path& canonical) const
{
    auto [rootEnd, at] = std::mismatch(m_root.begin(), m_root.end(), canonical.begin(), canonical.end());
    return rootEnd == m_root.end();
}

std::optional<fs::path> Workspace::resolve(const std::string& name, std::string& error) const
{
    if (name.find('\0') != std::string::npos || name.find('\\') != std::string::npos) {
        error = "the name holds characters a workspace name cannot have";
        return std::nullopt;
    }
    const fs::path relative(name);
    if (relative.is_absolute() || relative.has_root_name() || relative.has_root_directory()) {
        error = "only names inside the workspace are served, not " + name;
        return std::nullopt;
    }
    for (const fs::path& part : relative) {
        if (part == "..") {
            error = "a name may not step out of its folder: " + name;
            return std::nullopt;
        }
    }
    // weakly_canonical follows every link on the way that exists, so a link pointing out is
    // seen here even when the last part is still to be written.
    std::error_code ec;
    const fs::path resolved = fs::weakly_canonical(m_root / relative, ec);
    if (ec || !isInside(resolved)) {
        error = "the name leads out of the workspace: " + name;
        return std::nullopt;
    }
    return resolved;
}

bool Workspace::keepsInside(const std::string& typed) const
{
    if (typed.find_first_of("/\\") == std::string::npos && typed != ".." && typed.rfind('~', 0) != 0)
        return true;
    std::string error;
    if (!fs::path(typed).is_absolute())
        return typed.rfind('~', 0) != 0 && resolve(typed, error).has_value();
    std::error_code ec;
    const fs::path resolved = fs::weakly_canonical(typed, ec);
    return !ec && isInside(resolved);
}

std::string Workspace::nameOf(const fs::path& inside) const
{
    const std::string relative = inside.lexically_relative(m_root).generic_string();
    return relative == "." ? std::string() : relative;
}

std::optional<nlohmann::json> Workspace::list(const std::string& folder, std::string& error) const
{
    const auto path = resolve(folder.empty() ? "." : folder, error);
    if (!path)
        return std::nullopt;
    std::error_code ec;
    if (!fs::is_directory(*path, ec)) {
        error = "not a folder of the workspace: " + folder;
        return std::nullopt;
    }
    nlohmann::json entries = nlohmann::json::array();
    for (const fs::directory_entry& entry : fs::directory_iterator(*path, ec)) {
        // A link out of the workspace is not shown: it could not be opened anyway.
        const fs::path target = fs::weakly_canonical(entry.path(), ec);
        if (ec || !isInside(target))
            continue;
        const bool isFolder = entry.is_directory(ec);
        entries.push_back({{"name", nameOf(entry.path())},
                           {"folder", isFolder},
                           {"size", isFolder ? 0 : static_cast<std::uintmax_t>(entry.file_size(ec))}});
    }
    std::sort(entries.begin(), entries.end(), [](const nlohmann::json& a, const nlohmann::json& b) {
        if (a["folder"] != b["folder"])
            return a["folder"].get<bool>();
        return a["name"].get<std::string>() < b["name"].get<std::string>();
    });
    return entries;
}
