// FileGate: the one door to the files of a folder. While `gxhost serve` runs, its files are
// the workspace's and nothing else, however a name was made: typed in the page, stored in a
// document, remembered by a tool. Checking a name and then opening it leaves a gap in which a
// symbolic link can be put in its place, so the gate checks by opening: every name is opened
// relative to the folder, with the kernel refusing any step out of it (openat2 with
// RESOLVE_BENEATH), or, on kernels without openat2, one part at a time without following links.
//
// Every layer that touches files opens, renames, makes and removes folders, links, removes
// and looks at files through the gated calls below: with no gate installed they are the plain
// system calls; with one installed they only reach beneath its folder, each working on the
// folder it has opened, never on a name looked up again, and what they refused is kept for
// the caller to name.
#pragma once

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <system_error>
#include <vector>

namespace gxv_fault {

class FileGate {
public:
    // root: an existing folder, kept open for the gate's life. isOpen() tells whether it was.
    explicit FileGate(const std::string& root);
    ~FileGate();
    FileGate(const FileGate&) = delete;
    FileGate& operator=(const FileGate&) = delete;

    bool isOpen() const { return m_root >= 0; }
    // The folder's absolute path, as it was given once made absolute and normal.
    const std::string& root() const { return m_rootPath; }

    // The name beneath the root that a path stands for ("" for the root itself): a relative
    // path is taken from the current folder. Nothing when it lies outside. Only the text is
    // looked at: links are the business of open().
    std::optional<std::string> nameOf(const std::string& path) const;
    // Opens a name beneath the root as open(2) would (flags, mode); -1 with errno set when it
    // cannot, and with errno EXDEV or ELOOP when the way leads out of the folder. A file that
    // is made is never made through a link: O_CREAT implies O_NOFOLLOW on the last part.
    int openName(const std::string& name, int flags, mode_t mode = 0) const;
    // The descriptor of the folder a name lies in (O_PATH), and the name's last part in leaf.
    int openParent(const std::string& name, std::string& leaf) const;

    // --- The gate of this process --------------------------------------------------------
    // While a gate is installed, gatedOpen and gatedRename reach nothing outside it.
    static void install(const FileGate* gate);
    static const FileGate* installed();
    // The paths refused since the last call, as they were asked for; the list is emptied.
    static std::vector<std::string> takeRefused();

private:
    int m_root = -1;
    std::string m_rootPath;
};

// open(2) through the installed gate, or as it stands when there is none.
int gatedOpen(const char* path, int flags, mode_t mode = 0);
// rename(2) through the installed gate (neither name may lie outside, and the new name is
// replaced, link or not, never followed), or as it stands when there is none.
int gatedRename(const char* from, const char* to);
// fopen(3) and std::filesystem::rename through the installed gate.
FILE* gatedFopen(const char* path, const char* mode);
inline void gatedRename(const std::filesystem::path& from, const std::filesystem::path& to,
                        std::error_code& ec)
{
    ec = gatedRename(from.c_str(), to.c_str()) == 0 ? std::error_code()
                                                    : std::error_code(errno, std::generic_category());
}
// stat(2), or lstat(2) when links are not followed, through the installed gate.
int gatedStat(const char* path, struct stat& about, bool followLinks = true);
// symlink(2) through the installed gate; the link must lead beneath it too.
int gatedSymlink(const char* target, const char* path);
// A second name for from (a link at from stands for the file it leads to), through the gate.
int gatedLink(const char* from, const char* to);
inline void gatedCreateSymlink(const std::filesystem::path& target, const std::filesystem::path& link,
                               std::error_code& ec)
{
    ec = gatedSymlink(target.c_str(), link.c_str()) == 0 ? std::error_code()
                                                         : std::error_code(errno, std::generic_category());
}
// std::filesystem's create_directory, remove and remove_all through the installed gate: a link
// on the way is refused, a link at the name is removed, never what it leads to.
bool gatedCreateDirectory(const std::filesystem::path& path, std::error_code& ec);
bool gatedRemove(const std::filesystem::path& path, std::error_code& ec);
void gatedRemoveAll(const std::filesystem::path& path, std::error_code& ec);

}  // namespace gxv_fault
