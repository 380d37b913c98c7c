/*
 * Holds every name the page sends inside the workspace and does the workspace's file work. A name
 * is first checked as text (whatIsWrongWith), then walked through the gate, whose link refusals
 * surface as EXDEV or ELOOP. resolve, list and openToRead build on that walk. create opens the
 * target's folder through the gate, and the returned NewFile writes a temporary beside the target,
 * renames it over the target on commit, and unlinks it if dropped.
 */
#include "serve/Workspace.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The longest name the page may send, and the longest part of it: the system's own limits.
constexpr size_t kLongestName = 4096, kLongestPart = 255;

// Twelve hex digits from the low 48 bits of one 64-bit draw, lowest nibble first: bits ending in
// 0xa3 start the suffix with "3a". The engine is per thread, so no lock is needed.
std::string randomSuffix()
{
    static thread_local std::mt19937_64 numbers{std::random_device{}()};
    static const char kHex[] = "0123456789abcdef";
    std::string suffix;
    for (uint64_t bits = numbers(), i = 0; i < 12; ++i, bits >>= 4)
        suffix += kHex[bits & 15];
    return suffix;
}

}  // namespace

// std::filesystem::canonical throws when root does not exist. m_gate is built from m_root, which
// works because m_root is declared first.
Workspace::Workspace(const fs::path& root) : m_root(fs::canonical(root)), m_gate(m_root.string()) {}

bool Workspace::isInside(const fs::path& canonical) const
{
    // The comparison is by path components, not characters, so /w/bc is not inside /w/b. The root
    // itself counts as inside.
    auto [rootEnd, at] = std::mismatch(m_root.begin(), m_root.end(), canonical.begin(), canonical.end());
    return rootEnd == m_root.end();
}

std::string Workspace::whatIsWrongWith(const std::string& name) const
{
    if (name.find('\0') != std::string::npos || name.find('\\') != std::string::npos)
        return "the name holds characters a workspace name cannot have";
    size_t longestPart = 0;
    // Each component is measured on its own, so a 300-character folder name is refused even when
    // the whole name is well under 4096.
    for (const fs::path& part : fs::path(name))
        longestPart = std::max(longestPart, part.native().size());
    if (name.size() > kLongestName || longestPart > kLongestPart)
        return "the name is too long (" + std::to_string(name.size()) + " characters): a name may have " +
               std::to_string(kLongestName) + ", and each of its folders " + std::to_string(kLongestPart);
    const fs::path relative(name);
    if (relative.is_absolute() || relative.has_root_name() || relative.has_root_directory())
        return "a workspace name starts at the workspace, not at the root of the disk";
    // Any ".." step is refused, even one like "a/../b" that would end inside; "." steps are
    // allowed.
    for (const fs::path& part : relative)
        if (part == "..")
            return "a name may not step out of its folder: " + name;
    return {};
}

gxv::Expected<fs::path> Workspace::resolve(const std::string& name) const
{
    if (std::string wrong = whatIsWrongWith(name); !wrong.empty())
        return gxv::Status::failure(std::move(wrong));
    // The gate walks the name as the kernel will: a link anywhere on the way that points out
    // is refused here, whether or not the last part exists yet.
    const int fd = m_gate.openName(name, O_PATH);
    // errno is kept before close, which may change it.
    const int why = errno;
    if (fd >= 0)
        ::close(fd);
    std::string leaf;
    // The parent is tried only when the name itself is missing. This lets a file that does not
    // exist yet resolve when its folder does; the leaf is not used.
    const int folder = fd >= 0 || why != ENOENT ? -1 : m_gate.openParent(name, leaf);
    if (folder >= 0)
        ::close(folder);
    if (fd < 0 && folder < 0)
        return gxv::Status::failure(why == EXDEV || why == ELOOP || errno == EXDEV || errno == ELOOP
                                        ? "the name leads out of the workspace: " + name
                                        : "no such folder in the workspace: " +
                                              fs::path(name).parent_path().string());
    // The result is lexical, not canonical: "a/./b" gives root/a/b.
    return (m_root / fs::path(name).lexically_normal()).lexically_normal();
}

bool Workspace::keepsInside(const std::string& typed) const
{
    // A plain word such as "42" or "front" passes without touching the disk. A lone ".." and
    // anything starting with "~" do not.
    if (typed.find_first_of("/\\") == std::string::npos && typed != ".." && typed.rfind('~', 0) != 0)
        return true;
    if (typed.rfind('~', 0) == 0)
        return false;
    if (!fs::path(typed).is_absolute())
        return resolve(typed).hasValue();
    // The gate turns the absolute path into a workspace name. An empty name, the root itself, is
    // accepted without resolve, and no name at all refuses.
    const auto name = m_gate.nameOf(fs::path(typed).lexically_normal().string());
    return name && (name->empty() || resolve(*name).hasValue());
}

std::string Workspace::nameOf(const fs::path& inside) const
{
    const std::string relative = inside.lexically_relative(m_root).generic_string();
    // lexically_relative gives "." for the root, which the page knows as "".
    return relative == "." ? std::string() : relative;
}

std::string Workspace::withWorkspaceNames(std::string text) const
{
    const std::string root = m_root.string() + "/";
    // First "root/" is cut wherever it appears, so "/w/a.txt" becomes "a.txt".
    for (size_t at = text.find(root); at != std::string::npos; at = text.find(root, at))
        text.erase(at, root.size());
    const std::string bare = m_root.string();
    for (size_t at = text.find(bare); at != std::string::npos; at = text.find(bare, at + 1)) {
        const char next = at + bare.size() < text.size() ? text[at + bare.size()] : ' ';
        // A bare root is replaced only when no name character follows, so "/w2" and "/w.bak" are
        // kept as they are.
        if (!std::isalnum(static_cast<unsigned char>(next)) && next != '_' && next != '-' && next != '.')
            text.replace(at, bare.size(), "the workspace");
    }
    return text;
}

gxv::Expected<nlohmann::json> Workspace::list(const std::string& folder) const
{
    if (auto where = resolve(folder.empty() ? "." : folder); !where)
        return where.status();
    const std::string prefix = folder.empty() || folder == "." ? "" : folder + "/";
    const int fd = m_gate.openName(folder, O_RDONLY | O_DIRECTORY);
    // On success fdopendir owns fd and closedir closes it; only a failed fdopendir leaves fd for
    // this code to close.
    DIR* listing = fd >= 0 ? ::fdopendir(fd) : nullptr;
    if (!listing) {
        if (fd >= 0)
            ::close(fd);
        return gxv::Status::failure("not a folder of the workspace: " + folder);
    }
    nlohmann::json entries = nlohmann::json::array();
    while (const dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        // The scratch folder is hidden only at the top level.
        if (name == "." || name == ".." || (prefix.empty() && name == kScratchFolder))
            continue;
        // A link out of the workspace is not shown: it could not be opened anyway.
        const int opened = m_gate.openName(prefix + name, O_PATH);
        struct stat about {};
        const bool seen = opened >= 0 && ::fstat(opened, &about) == 0;
        if (opened >= 0)
            ::close(opened);
        if (!seen)
            continue;
        const bool isFolder = S_ISDIR(about.st_mode);
        entries.push_back({{"name", fs::path(prefix + name).lexically_normal().generic_string()},
                           {"folder", isFolder},
                           {"size", isFolder ? 0 : static_cast<std::uintmax_t>(about.st_size)}});
    }
    ::closedir(listing);
    // Folders come before files, and within each group names are ordered by byte value.
    std::sort(entries.begin(), entries.end(), [](const nlohmann::json& a, const nlohmann::json& b) {
        if (a["folder"] != b["folder"])
            return a["folder"].get<bool>();
        return a["name"].get<std::string>() < b["name"].get<std::string>();
    });
    return entries;
}

gxv::Expected<int> Workspace::openToRead(const std::string& name) const
{
    if (auto where = resolve(name); !where)
        return where.status();
    const int fd = m_gate.openName(name, O_RDONLY);
    struct stat about {};
    // Only regular files are handed out; folders and devices get the "no such file" message.
    if (fd >= 0 && ::fstat(fd, &about) == 0 && S_ISREG(about.st_mode))
        return fd;
    // errno is read before close can change it.
    const bool out = fd < 0 && (errno == EXDEV || errno == ELOOP);
    if (fd >= 0)
        ::close(fd);
    return gxv::Status::failure(out ? "the name leads out of the workspace: " + name
                                    : "no such file in the workspace: " + name);
}

gxv::Expected<Workspace::NewFile> Workspace::create(const std::string& name) const
{
    NewFile file;
    // Only the folder is checked: whatever holds the name now, a link out included, is
    // replaced by the new file, never written through.
    if (std::string wrong = whatIsWrongWith(name); !wrong.empty())
        return gxv::Status::failure(std::move(wrong));
    // openParent yields the folder's descriptor and stores the last part of the name in m_leaf.
    file.m_folder = m_gate.openParent(name, file.m_leaf);
    if (file.m_folder < 0)
        return gxv::Status::failure(errno == EXDEV || errno == ELOOP
                                        ? "the name leads out of the workspace: " + name
                                        : "no such folder in the workspace: " + name);
    for (int attempt = 0; file.m_folder >= 0 && file.m_fd < 0 && attempt < 8; ++attempt) {
        // The leaf is cut to 200 characters, so "." + 200 + "." + 12 + ".part" comes to 219, under
        // the 255 limit for one part.
        file.m_temporary = "." + file.m_leaf.substr(0, 200) + "." + randomSuffix() + ".part";
        // O_EXCL makes a name that is already taken fail, and the loop then tries a fresh suffix,
        // up to 8 times.
        file.m_fd = ::openat(file.m_folder, file.m_temporary.c_str(),
                             O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    }
    if (!file.isOpen())
        return gxv::Status::failure("cannot write " + name + " into the workspace");
    return file;
}

Workspace::NewFile::NewFile(NewFile&& other) noexcept
    : m_folder(other.m_folder), m_fd(other.m_fd), m_temporary(std::move(other.m_temporary)),
      m_leaf(std::move(other.m_leaf))
{
    // Both descriptors are set to -1 so the moved-from object's destructor does nothing.
    other.m_folder = other.m_fd = -1;
}

Workspace::NewFile::~NewFile()
{
    // A file never committed is closed and its temporary removed, so the target stays untouched.
    if (m_fd >= 0) {
        ::close(m_fd);
        ::unlinkat(m_folder, m_temporary.c_str(), 0);
    }
    if (m_folder >= 0)
        ::close(m_folder);
}

bool Workspace::NewFile::write(const char* data, size_t length)
{
    // Partial writes continue from where they stopped, and EINTR retries. A write of zero bytes
    // counts as failure so the loop cannot spin.
    while (m_fd >= 0 && length > 0) {
        const ssize_t written = ::write(m_fd, data, length);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        length -= size_t(written);
    }
    return m_fd >= 0;
}

bool Workspace::NewFile::commit()
{
    // A failed close may mean the data did not all land, so the temporary is removed and the
    // target is kept.
    if (m_fd < 0 || ::close(m_fd) != 0) {
        m_fd = -1;
        ::unlinkat(m_folder, m_temporary.c_str(), 0);
        return false;
    }
    m_fd = -1;
    // renameat replaces whatever holds the name, a link included, and never follows it.
    if (::renameat(m_folder, m_temporary.c_str(), m_folder, m_leaf.c_str()) == 0)
        return true;
    ::unlinkat(m_folder, m_temporary.c_str(), 0);
    return false;
}
