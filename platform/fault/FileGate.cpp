#include "fault/FileGate.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <mutex>
#include <sys/syscall.h>
#include <unistd.h>

namespace gxv_fault {

namespace {

std::atomic<const FileGate*> g_gate{nullptr};
std::mutex g_refusedMutex;
std::vector<std::string> g_refused;

void refuse(const std::string& path)
{
    std::lock_guard lock(g_refusedMutex);
    // A long run of refusals is one fault told many times; the first few name it.
    if (g_refused.size() < 16)
        g_refused.push_back(path);
}

std::string absoluteOf(const std::string& path)
{
    if (!path.empty() && path[0] == '/')
        return path;
    char here[PATH_MAX];
    if (!::getcwd(here, sizeof here))
        return {};
    return std::string(here) + "/" + path;
}

// The parts of a name, "." and empty parts left out.
std::vector<std::string> partsOf(const std::string& name)
{
    std::vector<std::string> parts;
    size_t at = 0;
    while (at <= name.size()) {
        size_t end = name.find('/', at);
        if (end == std::string::npos)
            end = name.size();
        std::string part = name.substr(at, end - at);
        if (!part.empty() && part != ".")
            parts.push_back(std::move(part));
        at = end + 1;
    }
    return parts;
}

// The path with every link resolved; a last part that does not exist yet is kept as it is.
std::string resolvedPath(const std::string& path)
{
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved))
        return resolved;
    const size_t slash = path.find_last_of('/');
    if (errno != ENOENT || slash == std::string::npos || !::realpath(path.substr(0, slash).c_str(), resolved))
        return {};
    return std::string(resolved) + path.substr(slash);
}

int closeKeepingErrno(int fd)
{
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return -1;
}

// Without openat2: each folder on the way is opened without following a link, and ".." is
// refused outright, so nothing outside can be reached (links inside are refused too).
int openStepByStep(int root, const std::vector<std::string>& parts, int flags, mode_t mode)
{
    int folder = ::dup(root);
    for (size_t i = 0; folder >= 0 && i + 1 < parts.size(); ++i) {
        if (parts[i] == "..") {
            errno = EXDEV;
            return closeKeepingErrno(folder);
        }
        const int next = ::openat(folder, parts[i].c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0)
            return closeKeepingErrno(folder);
        ::close(folder);
        folder = next;
    }
    if (folder < 0)
        return -1;
    if (parts.empty()) {
        const int fd = ::openat(folder, ".", flags | O_CLOEXEC, mode);
        return fd < 0 ? closeKeepingErrno(folder) : (::close(folder), fd);
    }
    if (parts.back() == "..") {
        errno = EXDEV;
        return closeKeepingErrno(folder);
    }
    const int fd = ::openat(folder, parts.back().c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode);
    return fd < 0 ? closeKeepingErrno(folder) : (::close(folder), fd);
}

// Runs call on the folder a path lies in (opened beneath the installed gate) and the path's last
// part, or on the current folder and the whole path when no gate is installed.
template <class Call>
int atParent(const char* path, Call call)
{
    const FileGate* const gate = FileGate::installed();
    if (!gate)
        return call(AT_FDCWD, path);
    const auto name = gate->nameOf(path);
    std::string leaf;
    const int folder = name ? gate->openParent(*name, leaf) : -1;
    if (folder < 0) {
        if (!name || errno == EXDEV || errno == ELOOP) {
            refuse(path);
            errno = EACCES;
        }
        return -1;
    }
    const int result = call(folder, leaf.c_str());
    const int saved = errno;
    ::close(folder);
    errno = saved;
    return result;
}

// Removes a name in folder and, when it is a folder (never a link), all it holds.
int removeBeneath(int folder, const char* name)
{
    struct stat about {};
    if (::fstatat(folder, name, &about, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? 0 : -1;
    if (!S_ISDIR(about.st_mode))
        return ::unlinkat(folder, name, 0);
    const int inner = ::openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    DIR* entries = inner >= 0 ? ::fdopendir(inner) : nullptr;
    if (!entries)
        return inner >= 0 ? closeKeepingErrno(inner) : -1;
    int result = 0;
    while (const dirent* entry = ::readdir(entries))
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            result |= removeBeneath(::dirfd(entries), entry->d_name);
    ::closedir(entries);
    return result == 0 ? ::unlinkat(folder, name, AT_REMOVEDIR) : -1;
}

std::error_code codeOf(int result)
{
    return result == 0 ? std::error_code() : std::error_code(errno, std::generic_category());
}

}  // namespace

FileGate::FileGate(const std::string& root)
{
    char resolved[PATH_MAX];
    if (!::realpath(root.c_str(), resolved))
        return;
    m_rootPath = resolved;
    m_root = ::open(resolved, O_PATH | O_DIRECTORY | O_CLOEXEC);
}

FileGate::~FileGate()
{
    if (installed() == this)
        install(nullptr);
    if (m_root >= 0)
        ::close(m_root);
}

std::optional<std::string> FileGate::nameOf(const std::string& path) const
{
    const std::string absolute = absoluteOf(path);
    if (m_rootPath == "/")
        return absolute.substr(1);
    if (absolute == m_rootPath)
        return std::string();
    if (absolute.compare(0, m_rootPath.size() + 1, m_rootPath + "/") != 0)
        return std::nullopt;
    return absolute.substr(m_rootPath.size() + 1);
}

int FileGate::openName(const std::string& name, int flags, mode_t mode) const
{
    if (!isOpen() || name.find('\0') != std::string::npos) {
        errno = EBADF;
        return -1;
    }
    if (flags & O_CREAT)
        flags |= O_NOFOLLOW;
    const std::vector<std::string> parts = partsOf(name);
    std::string relative;
    for (const std::string& part : parts)
        relative += (relative.empty() ? "" : "/") + part;
    open_how how{};
    how.flags = uint64_t(flags | O_CLOEXEC);
    how.mode = (flags & (O_CREAT | O_TMPFILE)) ? mode : 0;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    bool followed = false;
    for (;;) {
        const long fd =
            ::syscall(SYS_openat2, m_root, relative.empty() ? "." : relative.c_str(), &how, sizeof how);
        if (fd >= 0)
            return int(fd);
        if (errno == EAGAIN || errno == EINTR)
            continue;
        if (errno == ENOSYS || errno == EPERM)
            return openStepByStep(m_root, parts, flags, mode);
        // The kernel takes no absolute link beneath a folder, even one that points back inside
        // (a package's working copy links its views so). Such a link is followed here by name
        // once; the open of where it leads is held beneath the folder again.
        if (errno != EXDEV || followed)
            return -1;
        followed = true;
        const std::string resolved = resolvedPath(m_rootPath + "/" + relative);
        const auto target = resolved.empty() ? std::nullopt : nameOf(resolved);
        if (!target || *target == relative) {
            errno = EXDEV;
            return -1;
        }
        relative = *target;
    }
}

int FileGate::openParent(const std::string& name, std::string& leaf) const
{
    const size_t slash = name.find_last_of('/');
    leaf = slash == std::string::npos ? name : name.substr(slash + 1);
    if (leaf.empty() || leaf == "." || leaf == "..") {
        errno = EINVAL;
        return -1;
    }
    return openName(slash == std::string::npos ? std::string() : name.substr(0, slash), O_PATH | O_DIRECTORY);
}

void FileGate::install(const FileGate* gate)
{
    g_gate.store(gate);
}

const FileGate* FileGate::installed()
{
    return g_gate.load();
}

std::vector<std::string> FileGate::takeRefused()
{
    std::lock_guard lock(g_refusedMutex);
    std::vector<std::string> refused;
    refused.swap(g_refused);
    return refused;
}

int gatedOpen(const char* path, int flags, mode_t mode)
{
    const FileGate* gate = FileGate::installed();
    if (!gate)
        return ::open(path, flags, mode);
    const auto name = gate->nameOf(path);
    const int fd = name ? gate->openName(*name, flags, mode) : -1;
    if (!name || (fd < 0 && (errno == EXDEV || errno == ELOOP))) {
        refuse(path);
        errno = EACCES;
    }
    return fd;
}

int gatedRename(const char* from, const char* to)
{
    const FileGate* gate = FileGate::installed();
    if (!gate)
        return std::rename(from, to);
    const auto fromName = gate->nameOf(from), toName = gate->nameOf(to);
    std::string fromLeaf, toLeaf;
    const int fromFolder = fromName ? gate->openParent(*fromName, fromLeaf) : -1;
    const int toFolder = fromFolder >= 0 && toName ? gate->openParent(*toName, toLeaf) : -1;
    int result = -1;
    if (toFolder >= 0)
        result = ::renameat(fromFolder, fromLeaf.c_str(), toFolder, toLeaf.c_str());
    if (toFolder < 0 && (!fromName || !toName || errno == EXDEV || errno == ELOOP)) {
        refuse(fromFolder >= 0 ? to : from);
        errno = EACCES;
    }
    const int saved = errno;
    if (fromFolder >= 0)
        ::close(fromFolder);
    if (toFolder >= 0)
        ::close(toFolder);
    errno = saved;
    return result;
}

FILE* gatedFopen(const char* path, const char* mode)
{
    const bool plus = std::strchr(mode, '+') != nullptr;
    int flags = plus ? O_RDWR : O_RDONLY;
    if (mode[0] == 'w')
        flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
    else if (mode[0] == 'a')
        flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
    if (std::strchr(mode, 'x'))
        flags |= O_EXCL;
    const int fd = gatedOpen(path, flags | O_CLOEXEC, 0666);
    FILE* file = fd >= 0 ? ::fdopen(fd, mode) : nullptr;
    if (!file && fd >= 0)
        closeKeepingErrno(fd);
    return file;
}

int gatedStat(const char* path, struct stat& about, bool followLinks)
{
    if (!FileGate::installed())
        return followLinks ? ::stat(path, &about) : ::lstat(path, &about);
    if (!followLinks)
        return atParent(path, [&](int folder, const char* leaf) {
            return ::fstatat(folder, leaf, &about, AT_SYMLINK_NOFOLLOW);
        });
    const int fd = gatedOpen(path, O_PATH | O_CLOEXEC);
    if (fd < 0)
        return -1;
    const int result = ::fstat(fd, &about);
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return result;
}

int gatedSymlink(const char* target, const char* path)
{
    const FileGate* gate = FileGate::installed();
    if (gate) {
        // A link is only made to where the gate would let it be opened (or to nothing yet).
        const std::filesystem::path at(path), to(target);
        const auto name =
            gate->nameOf((to.is_absolute() ? to : at.parent_path() / to).lexically_normal().string());
        const int fd = name ? gate->openName(*name, O_PATH) : -1;
        if (fd >= 0)
            ::close(fd);
        if (!name || (fd < 0 && errno != ENOENT)) {
            refuse(target);
            errno = EACCES;
            return -1;
        }
    }
    return atParent(path, [&](int folder, const char* leaf) { return ::symlinkat(target, folder, leaf); });
}

int gatedLink(const char* from, const char* to)
{
    if (!FileGate::installed())
        return ::linkat(AT_FDCWD, from, AT_FDCWD, to, AT_SYMLINK_FOLLOW);
    // The file opened beneath the gate gets the second name, not whatever its name leads to by then.
    const int file = gatedOpen(from, O_PATH | O_CLOEXEC);
    if (file < 0)
        return -1;
    const std::string opened = "/proc/self/fd/" + std::to_string(file);
    const int result = atParent(to, [&](int folder, const char* leaf) {
        return ::linkat(AT_FDCWD, opened.c_str(), folder, leaf, AT_SYMLINK_FOLLOW);
    });
    const int saved = errno;
    ::close(file);
    errno = saved;
    return result;
}

bool gatedCreateDirectory(const std::filesystem::path& path, std::error_code& ec)
{
    ec = codeOf(
        atParent(path.c_str(), [](int folder, const char* leaf) { return ::mkdirat(folder, leaf, 0777); }));
    if (ec != std::errc::file_exists)
        return !ec;
    // As std::filesystem has it: a folder that is already there (or a link to one beneath the
    // gate) is no fault.
    struct stat about {};
    ec = gatedStat(path.c_str(), about) == 0 && S_ISDIR(about.st_mode)
             ? std::error_code()
             : std::make_error_code(std::errc::file_exists);
    return false;
}

bool gatedRemove(const std::filesystem::path& path, std::error_code& ec)
{
    const int removed = atParent(path.c_str(), [](int folder, const char* leaf) {
        const int unlinked = ::unlinkat(folder, leaf, 0);
        return unlinked != 0 && errno == EISDIR ? ::unlinkat(folder, leaf, AT_REMOVEDIR) : unlinked;
    });
    // As std::filesystem has it: nothing there to remove is no fault.
    ec = removed != 0 && errno == ENOENT ? std::error_code() : codeOf(removed);
    return removed == 0;
}

void gatedRemoveAll(const std::filesystem::path& path, std::error_code& ec)
{
    ec = codeOf(atParent(path.c_str(), removeBeneath));
}

}  // namespace gxv_fault
