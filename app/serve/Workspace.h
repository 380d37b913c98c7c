// Workspace: the one folder the browser may see. Every name the page sends is relative to it,
// and is refused when it could reach anything outside: an absolute path, a ".." step, or a
// symbolic link (anywhere on the way) that points out of the folder. The page is reachable
// from any site the user visits, so this check is what keeps the rest of the disk private.
#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>
#include <string>

class Workspace {
public:
    // root must be an existing folder; it is kept in its canonical form.
    explicit Workspace(const std::filesystem::path& root);

    const std::filesystem::path& root() const { return m_root; }

    // The file or folder a relative name stands for, whether or not it exists yet (its folder
    // must). Nothing, with the reason in error, when the name leaves the workspace.
    std::optional<std::filesystem::path> resolve(const std::string& name, std::string& error) const;
    // Whether text typed where a file name may go stays inside the workspace: a relative name
    // that resolve() accepts, or an absolute path under the root. Text that is no path (a
    // number, a view's name) stays inside.
    bool keepsInside(const std::string& typed) const;
    // The name the page knows a path inside the workspace by ("" for the root itself).
    std::string nameOf(const std::filesystem::path& inside) const;
    // The entries of a folder: [{name, folder, size}], folders first, then by name.
    std::optional<nlohmann::json> list(const std::string& folder, std::string& error) const;

private:
    bool isInside(const std::filesystem::path& canonical) const;

    std::filesystem::path m_root;
};
