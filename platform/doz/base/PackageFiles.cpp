/*
 * Makes files appear complete or not at all. A file is written or copied under a temporary sibling
 * name, unique through the process id and a counter, then renamed over the target, and the
 * temporary is removed on any failure. Opens, renames, links, removals and the stat go through the
 * gxv_fault gated wrappers. durable decides whether file contents and folder entries are flushed
 * with fsync. linkOrCopyFile prefers a hard link, gated by the process-wide hardLinksAllowed
 * switch, and falls back to a copy or a symbolic link.
 */
#include "doz/base/PackageFiles.h"

#include "fault/FileGate.h"
#include "fault/KillSwitch.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>
#include <system_error>
#include <fcntl.h>
#include <unistd.h>

namespace vx_doz {

namespace fs = std::filesystem;
using gxv::Status;

fs::path pathFromCaller(const std::string& path)
{
    std::string generic = path;
    // "a\\b" becomes "a/b", so it yields two path components on any platform.
    std::replace(generic.begin(), generic.end(), '\\', '/');
    return fs::path(generic);
}

Status isPlainFileName(const std::string& name)
{
    if (name.empty())
        return Status::failure("empty file name");
    // The limit counts bytes, not characters, so a multibyte UTF-8 name hits it sooner.
    if (name.size() > 255)
        return Status::failure("file name longer than 255 bytes");
    if (name == "." || name == "..")
        return Status::failure("file name \"" + name + "\" refers to a folder");
    for (unsigned char c : name) {
        if (c == '/' || c == '\\' || c == ':')
            return Status::failure("file name \"" + name + "\" contains a path separator");
        // Refuses 0x00 to 0x1f and DEL.
        if (c < 0x20 || c == 0x7f) {
            return Status::failure("file name contains a control character");
        }
    }
    return {};
}

fs::path temporarySibling(const fs::path& path)
{
    // Atomic so concurrent calls in one process never draw the same number; the pid keeps
    // processes apart.
    static std::atomic<unsigned> counter{0};
    const std::string suffix = ".partial-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
    // A name near the file system's 255 bytes leaves no room for the suffix: the temporary name
    // is then cut short, the suffix alone keeping it unique.
    std::string name = path.filename().string();
    // A suffix ".partial-1234-5" is 15 bytes, so a 250-byte name is cut to 240.
    if (name.size() + suffix.size() > 255)
        name.resize(255 - suffix.size());
    return path.parent_path() / (name + suffix);
}

namespace {
struct FileCloser {
    void operator()(FILE* f) const { fclose(f); }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;
}  // namespace

Status writeFileAtomically(const fs::path& path, const std::string& bytes, bool durable)
{
    fs::path temp = temporarySibling(path);
    gxv_fault::fileCallReached();
    FilePtr file(gxv_fault::gatedFopen(temp.c_str(), "wb"));
    if (!file)
        return Status::failure("cannot create " + path.string() + ": " + std::strerror(errno));
    gxv_fault::fileCallReached();
    bool written =
        fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size() && fflush(file.get()) == 0;
    gxv_fault::fileCallReached();
    written = written && (!durable || fsync(fileno(file.get())) == 0);
    // errno is taken right after the failing write, flush or fsync, before fclose can change it.
    int writeError = written ? 0 : errno;
    // release() hands the FILE to fclose alone, so FilePtr does not close it twice; a failing
    // fclose still fails the write.
    written = fclose(file.release()) == 0 && written;
    // When only fclose failed, its errno is the one reported.
    if (!written && writeError == 0)
        writeError = errno;
    std::error_code ec;
    if (!written) {
        // The target is untouched; only the partial temporary goes.
        removeFile(temp);
        return Status::failure("cannot write " + path.string() + ": " + std::strerror(writeError));
    }
    gxv_fault::fileCallReached();
    gxv_fault::gatedRename(temp, path, ec);
    if (ec) {
        const std::string reason = ec.message();
        removeFile(temp);
        return Status::failure("cannot replace " + path.string() + ": " + reason);
    }
    // The rename is only lasting once the folder's entries are on disk too. It has happened,
    // though, and readers see the new file: a folder that cannot be flushed is no reason to
    // report a failure that a caller would answer by undoing what is already in place.
    if (durable)
        static_cast<void>(syncFolder(path.parent_path().empty() ? fs::path(".") : path.parent_path()));
    return {};
}

Status copyFileAtomically(const fs::path& from, const fs::path& to)
{
    fs::path temp = temporarySibling(to);
    // copyFileDurably removes the temporary itself on failure, so nothing is left to clean here.
    if (Status copied = copyFileDurably(from, temp); !copied)
        return copied;
    gxv_fault::fileCallReached();
    std::error_code ec;
    gxv_fault::gatedRename(temp, to, ec);
    if (ec) {
        removeFile(temp);
        return Status::failure("cannot copy " + from.string() + " to " + to.string() + ": " + ec.message());
    }
    return {};
}

namespace {
struct Descriptor {
    int fd = -1;
    // An fd of -1 means nothing to close.
    explicit Descriptor(int d) : fd(d) {}
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
};

// False with the system's reason in error when a read or a write fails.
bool copyBytes(int in, int out, int& error)
{
    char buffer[1 << 16];
    for (;;) {
        gxv_fault::fileCallReached();
        ssize_t got = ::read(in, buffer, sizeof buffer);
        if (got == 0)
            return true;
        if (got < 0) {
            error = errno;
            return false;
        }
        for (ssize_t done = 0; done < got;) {
            // write may take fewer bytes than offered, so the rest is offered again until the
            // buffer is out.
            ssize_t put = ::write(out, buffer + done, size_t(got - done));
            if (put <= 0) {
                // A write that stores nothing without an error is reported as a full disk.
                error = put < 0 ? errno : ENOSPC;
                return false;
            }
            done += put;
        }
    }
}
}  // namespace

Status copyFileDurably(const fs::path& from, const fs::path& to)
{
    gxv_fault::fileCallReached();
    Descriptor in(gxv_fault::gatedOpen(from.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.fd < 0)
        return Status::failure("cannot read " + from.string());
    gxv_fault::fileCallReached();
    // O_EXCL makes the open fail when the target exists, so an existing file is never overwritten.
    Descriptor out(gxv_fault::gatedOpen(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    if (out.fd < 0)
        return Status::failure("cannot create " + to.string());
    int error = 0;
    bool copied = copyBytes(in.fd, out.fd, error);
    gxv_fault::fileCallReached();
    if (copied && ::fsync(out.fd) != 0) {
        copied = false;
        error = errno;
    }
    // A failing close replaces the error only when the copy had succeeded until then.
    if (::close(out.fd) != 0 && copied) {
        copied = false;
        error = errno;
    }
    // Already closed above; -1 stops the destructor closing it again.
    out.fd = -1;
    if (!copied) {
        removeFile(to);
        // A failure that left no errno is reported as EIO.
        return Status::failure("cannot write " + to.string() + ": " + std::strerror(error ? error : EIO));
    }
    return {};
}

namespace {
std::atomic<bool> hardLinksAllowed{true};
}  // namespace

void allowHardLinks(bool allowed)
{
    hardLinksAllowed = allowed;
}

Status linkOrCopyFile(const fs::path& from, const fs::path& to, bool durable)
{
    gxv_fault::fileCallReached();
    // A name that is itself a link (a view a scratch copy reads from elsewhere) stands for the
    // file it leads to.
    errno = EXDEV;
    if (!hardLinksAllowed || gxv_fault::gatedLink(from.c_str(), to.c_str()) != 0) {
        // Another file system, or one without links.
        if (errno == EEXIST)
            return Status::failure("cannot create " + to.string() + ": it exists");
        if (durable)
            return copyFileDurably(from, to);
        std::error_code ec;
        // canonical resolves every link in the chain, so the new symbolic link points at the file
        // itself by an absolute path, not at another link.
        const fs::path file = fs::canonical(from, ec);
        if (!ec)
            gxv_fault::gatedCreateSymlink(file, to, ec);
        // A failed canonical or symlink falls back to a flushed copy.
        return ec ? copyFileDurably(from, to) : Status();
    }
    if (!durable)
        return {};
    // The file may have been written without a flush (a scratch view): its second name is
    // only worth keeping with its contents on disk.
    gxv_fault::fileCallReached();
    // Flushing through the new name flushes the shared file; on failure only the second name is
    // removed, and from stays.
    Descriptor file(gxv_fault::gatedOpen(to.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.fd < 0 || ::fsync(file.fd) != 0) {
        removeFile(to);
        return Status::failure("cannot flush " + to.string());
    }
    return {};
}

Status syncFolder(const fs::path& folder)
{
    gxv_fault::fileCallReached();
    // O_DIRECTORY makes the open fail on anything but a folder.
    Descriptor dir(gxv_fault::gatedOpen(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.fd < 0 || ::fsync(dir.fd) != 0)
        return Status::failure("cannot flush the folder " + folder.string());
    return {};
}

bool removeFile(const fs::path& path)
{
    gxv_fault::fileCallReached();
    std::error_code ec;
    gxv_fault::gatedRemove(path, ec);
    // False only when the removal reported an error.
    return !ec;
}

gxv::Expected<std::string> readSmallFile(const fs::path& path, size_t maxBytes)
{
    // The stat comes first so folders, special files and oversized files are refused before
    // anything is opened.
    struct stat about {};
    if (gxv_fault::gatedStat(path.c_str(), about) != 0)
        return Status::failure(
            path.string() + (errno == ENOENT ? ": no such file" : ": " + std::string(std::strerror(errno))));
    if (S_ISDIR(about.st_mode))
        return Status::failure(path.string() + " is a folder, not a file");
    if (!S_ISREG(about.st_mode))
        return Status::failure(path.string() + " is not a regular file");
    const uintmax_t size = uintmax_t(about.st_size);
    // Checked before the buffer is allocated, so maxBytes caps the memory taken.
    if (size > maxBytes)
        return Status::failure(path.string() + " is too large (" + std::to_string(size) + " bytes)");
    FilePtr in(gxv_fault::gatedFopen(path.c_str(), "rb"));
    if (!in)
        return Status::failure("cannot open " + path.string() + ": " + std::strerror(errno));
    std::string bytes(size_t(size), '\0');
    // A file that shrank since the stat fails instead of returning fewer bytes; one that grew is
    // read only up to the stat's size.
    if (fread(bytes.data(), 1, size_t(size), in.get()) != size_t(size))
        return Status::failure("cannot read " + path.string());
    return bytes;
}

}  // namespace vx_doz
