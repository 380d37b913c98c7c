// Workspace: the one folder the browser may see. Every name the page sends is relative to it,
// and is refused when it could reach anything outside: an absolute path, a ".." step, or a
// symbolic link (anywhere on the way) that points out of the folder. The page is reachable
// from any site the user visits, so this is what keeps the rest of the disk private. Names are
// checked where they come in, for a clear message, and again where files are opened: the
// server's files through the workspace's gate, the module's through the same gate installed
// for the process, so that a link put in place between the check and the open gains nothing.
#pragma once

#include "fault/FileGate.h"
#include "status/Expected.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>

class Workspace {
public:
    // root must be an existing folder; it is kept in its canonical form.
    explicit Workspace(const std::filesystem::path& root);

    // The folder of the workspace that holds the module's working copies; not listed.
    static constexpr const char* kScratchFolder = ".gxhost-scratch";

    const std::filesystem::path& root() const { return m_root; }
    const gxv_fault::FileGate& gate() const { return m_gate; }

    // The file or folder a relative name stands for, whether or not it exists yet (its folder
    // must). A failure with the reason when the name leaves the workspace.
    gxv::Expected<std::filesystem::path> resolve(const std::string& name) const;
    // Whether text typed where a file name may go stays inside the workspace: a relative name
    // that resolve() accepts, or an absolute path under the root. Text that is no path (a
    // number, a view's name) stays inside.
    bool keepsInside(const std::string& typed) const;
    // The name the page knows a path inside the workspace by ("" for the root itself).
    std::string nameOf(const std::filesystem::path& inside) const;
    // text with every mention of the workspace's own path cut down to workspace names.
    std::string withWorkspaceNames(std::string text) const;
    // The entries of a folder: [{name, folder, size}], folders first, then by name.
    gxv::Expected<nlohmann::json> list(const std::string& folder) const;

    // A regular file of the workspace opened for reading (the caller closes it), or the reason.
    gxv::Expected<int> openToRead(const std::string& name) const;

    // A file being written under a fresh name beside its target (made exclusively, so it is
    // never a link), put in the target's place, a link there replaced rather than followed,
    // only by commit(); dropped if never committed.
    class NewFile {
    public:
        NewFile() = default;
        NewFile(NewFile&& other) noexcept;
        NewFile& operator=(NewFile&& other) = delete;
        ~NewFile();
        bool isOpen() const { return m_fd >= 0; }
        bool write(const char* data, size_t length);
        bool commit();

    private:
        friend class Workspace;
        int m_folder = -1, m_fd = -1;
        std::string m_temporary, m_leaf;
    };
    gxv::Expected<NewFile> create(const std::string& name) const;

private:
    bool isInside(const std::filesystem::path& canonical) const;
    // Why a name the page sent cannot be a workspace name; empty when it can.
    std::string whatIsWrongWith(const std::string& name) const;

    std::filesystem::path m_root;
    gxv_fault::FileGate m_gate;
};
