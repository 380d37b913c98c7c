#include "image/AVXViewPixels.h"

#include "fault/FileGate.h"

#include "doz/tiff/TiffReader.h"

#include "pxrl/HTOBitmap.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

int64_t modifiedNs(const struct stat& about)
{
    return int64_t(about.st_mtim.tv_sec) * 1000000000 + int64_t(about.st_mtim.tv_nsec);
}

// A descriptor of its own on the held file: libtiff moves the file offset as it reads, which
// must not disturb another reader of the same file.
int ownDescriptor(int fd)
{
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    const int own = ::open(self.c_str(), O_RDONLY | O_CLOEXEC);
    return own >= 0 ? own : ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
}

// Descriptors left for everything else the program opens (files it writes, libraries, sockets):
// views are held open only below the limit minus these.
constexpr rlim_t kSpareDescriptors = 256;

// The highest descriptor a view may be held open on. The soft limit is raised to the hard
// one first: the frames of a few large packages may need more than the default.
rlim_t highestHeldDescriptor()
{
    static const rlim_t highest = [] {
        struct rlimit limit {};
        if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
            return rlim_t(0);
        if (limit.rlim_cur < limit.rlim_max) {
            struct rlimit raised = limit;
            raised.rlim_cur = limit.rlim_max;
            if (::setrlimit(RLIMIT_NOFILE, &raised) == 0)
                limit = raised;
        }
        return limit.rlim_cur > kSpareDescriptors ? limit.rlim_cur - kSpareDescriptors : rlim_t(0);
    }();
    return highest;
}

}  // namespace

AVXViewPixels::File::~File()
{
    if (fd >= 0)
        ::close(fd);
}

gxv::Expected<std::shared_ptr<const AVXViewPixels::File>>
AVXViewPixels::open(const std::string& path, const std::string& name, bool* exhausted)
{
    if (exhausted)
        *exhausted = false;
    auto file = std::make_shared<File>();
    file->name = name;
    file->fd = gxv_fault::gatedOpen(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file->fd >= 0 && rlim_t(file->fd) >= highestHeldDescriptor()) {
        ::close(file->fd);
        file->fd = -1;
        errno = EMFILE;
    }
    struct stat about {};
    if (file->fd < 0 || ::fstat(file->fd, &about) != 0) {
        if (exhausted)
            *exhausted = errno == EMFILE || errno == ENFILE;
        return gxv::Status::failure("the view file " + name + " cannot be opened: " + std::strerror(errno));
    }
    file->device = uint64_t(about.st_dev);
    file->inode = uint64_t(about.st_ino);
    file->size = int64_t(about.st_size);
    file->modifiedNs = modifiedNs(about);
    return std::shared_ptr<const File>(std::move(file));
}

AVXViewPixels::AVXViewPixels(std::shared_ptr<const File> file, Part part, double dpi)
    : m_file(std::move(file)), m_part(part), m_dpi(dpi)
{}

bool AVXViewPixels::reads(const std::string& path) const
{
    struct stat about {};
    return m_file && gxv_fault::gatedStat(path.c_str(), about) == 0 &&
           uint64_t(about.st_dev) == m_file->device && uint64_t(about.st_ino) == m_file->inode &&
           int64_t(about.st_size) == m_file->size && modifiedNs(about) == m_file->modifiedNs;
}

gxv::Expected<std::unique_ptr<HTOBitmap>> AVXViewPixels::makeRaster()
{
    const File& file = *m_file;
    struct stat about {};
    if (::fstat(file.fd, &about) != 0 || int64_t(about.st_size) != file.size ||
        modifiedNs(about) != file.modifiedNs)
        return gxv::Status::failure("the view file " + file.name +
                                    " was changed after the package was opened");
    vx_doz::TiffReader reader;
    if (const gxv::Status opened = reader.openDescriptor(ownDescriptor(file.fd), file.name); !opened)
        return gxv::Status::failure("the view file " + file.name + " cannot be read: " + opened.reason());
    const int width = reader.width();
    const int height = reader.height();
    const int samples = reader.samplesPerPixel();
    if ((samples != 3 && samples != 4) || (m_part == Part::Mask && samples != 4))
        return gxv::Status::failure("the view file " + file.name + " does not hold the frame's pixel format");
    const bool colour = m_part == Part::Colour;
    auto raster =
        HTOBitmap::create(width, height, colour ? BI_COLOR : BI_MASK, colour ? 24 : 8, m_dpi, m_dpi);
    if (!raster)
        return gxv::Status::failure("no memory for the pixels of " + file.name);
    std::vector<uint8_t> row(samples == 3 && colour ? 0 : reader.rowBytes());
    for (int y = 0; y < height; ++y) {
        // A colour view's rows are the raster's rows as they stand.
        uint8_t* into = row.empty() ? raster->row(y) : row.data();
        if (const gxv::Status read = reader.read(y, into); !read)
            return gxv::Status::failure("the view file " + file.name + " cannot be read: " + read.reason());
        if (row.empty())
            continue;
        uint8_t* out = raster->row(y);
        if (colour) {
            for (int x = 0; x < width; ++x)
                std::memcpy(out + size_t(x) * 3, row.data() + size_t(x) * 4, 3);
        } else {
            for (int x = 0; x < width; ++x)
                out[x] = row[size_t(x) * 4 + 3];
        }
    }
    return raster;
}
