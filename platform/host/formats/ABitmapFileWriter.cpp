/*
 * Writes a picture safely through a temporary file and renders bitmaps as flat RGB. open() clears
 * any earlier attempt, removes temporaries that killed writers left, creates a fresh temporary
 * with O_EXCL and wraps its descriptor in a cookie stream. The caller writes through file().
 * commit() then flushes, syncs, closes and renames the temporary onto the target, then flushes the
 * folder. discard(), which the destructor also runs, closes and removes the temporary unless
 * commit cleared its path. File-system calls go through the gxv_fault gates, so crash tests can
 * stop at each one.
 */
#include "host/formats/ABitmapFileWriter.h"

#include "fault/FileGate.h"

#include "host/model/ABitmap.h"
#include "host/model/ATransparentBitmap.h"

#include "pxrl/HTOBitmap.h"
#include "pxrl/TOF_BmpZoomOp.h"

#include "fault/DurableFiles.h"
#include "fault/KillSwitch.h"
#include "fault/OrphanedTemporaries.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <cstring>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// This reads errno, so callers take the reason before any other call can change it.
std::string systemReason()
{
    return std::strerror(errno);
}

// A copy of raster at width x height, or the reason the toolkit refused.
gxv::Expected<std::unique_ptr<HTOBitmap>> resized(HTOBitmap& raster, int width, int height)
{
    TOF_BmpZoomOp zoom(unsigned(width), unsigned(height), HTO_ZOOM_BILINEAR);
    zoom.appendHTOBitmap(&raster);
    const int status = zoom.doAction(nullptr);
    // The zoom's result is owned here before its status is checked, so it is freed on the failure
    // path too.
    std::unique_ptr<HTOBitmap> result(zoom.removeHTOBitmap());
    // A success status that still made no bitmap counts as a failure, with a reason of its own.
    if (const gxv::Status zoomed = HTOStatusOf(status); !zoomed || !result)
        return gxv::Status::failure("the picture could not be resized: " +
                                    (zoomed ? std::string("the toolkit made no picture") : zoomed.reason()));
    return result;
}

// Gives back, when it ends, the pixels of a bitmap that were read for it alone, so a run over
// many bitmaps whose pixels are read on demand (the frames of a package) holds one at a time.
// Pixels changed meanwhile are kept: dropPixels only lets go of what can be read again.
class PixelsForNow {
public:
    // The bitmap is remembered only when its pixels were not loaded yet, so pixels that were
    // already loaded are never dropped. The const_cast is there because dropPixels is not const.
    explicit PixelsForNow(const ABitmap* bitmap)
        : m_bitmap(bitmap && !bitmap->arePixelsLoaded() ? const_cast<ABitmap*>(bitmap) : nullptr)
    {}
    ~PixelsForNow()
    {
        if (m_bitmap)
            m_bitmap->dropPixels();
    }
    PixelsForNow(const PixelsForNow&) = delete;
    PixelsForNow& operator=(const PixelsForNow&) = delete;

private:
    ABitmap* m_bitmap;
};

}  // namespace

ABitmapFileWriter::ABitmapFileWriter(const AFilePath& target) : m_target(target) {}

ABitmapFileWriter::~ABitmapFileWriter()
{
    discard();
}

void ABitmapFileWriter::discard()
{
    // fclose runs the cookie's close, which closes m_fd, so the descriptor is only forgotten here.
    if (m_file)
        std::fclose(m_file);
    m_file = nullptr;
    m_fd = -1;
    // commit clears m_tempPath once its rename succeeds, so the committed file is never removed
    // here.
    if (!m_tempPath.empty()) {
        gxv_fault::fileCallReached();
        std::error_code ec;
        gxv_fault::gatedRemove(m_tempPath, ec);
    }
    m_tempPath.clear();
}

gxv::Status ABitmapFileWriter::open()
{
    discard();
    const std::string target = m_target.getNativePath();
    // The name must be a file name, because the temporary's name is built from it.
    if (target.empty() || m_target.getFileName().IsEmpty())
        return gxv::Status::failure(m_target.str() + ": not a file name");
    // The temporary file sits in the target's folder so that the rename cannot cross file
    // systems; its leading dot keeps it out of folder listings while it is written, and the
    // process id in its name lets the next writer remove it when this one was killed.
    gxv_fault::removeOrphanedTemporaries(target, ".", ".");

    const int fd = createTemporary(target);
    if (fd < 0) {
        // The reason is taken first, while errno still holds the failure. m_tempPath is cleared so
        // that discard cannot remove a file this writer did not create.
        const std::string reason = systemReason();
        m_tempPath.clear();
        return gxv::Status::failure(m_target.str() + ": " + reason);
    }
    return attachStream(fd);
}

int ABitmapFileWriter::createTemporary(const std::string& target)
{
    // The counter is shared by every writer in the process, so two writers of one target get
    // different names. For example, "left.png" in process 4242 first gives ".left.png.4242-1".
    static std::atomic<unsigned> counter{0};
    int fd = -1;
    // At most 16 names are tried. Only EEXIST moves on to the next name, and any other error stops
    // at once with errno set.
    for (int attempt = 0; fd < 0 && attempt < 16; ++attempt) {
        AFilePath temp(target);
        temp.setFileName(("." + m_target.getFileName().str() + "." + std::to_string(getpid()) + "-" +
                          std::to_string(++counter))
                             .c_str());
        m_tempPath = temp.str();
        gxv_fault::fileCallReached();
        fd = gxv_fault::gatedOpen(m_tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    return fd;
}

gxv::Status ABitmapFileWriter::attachStream(int fd)
{
    // Every write of the libraries' buffered output is one file-system call for crash tests.
    cookie_io_functions_t calls{};
    // Writes until every byte is out and retries on EINTR. A write of zero bytes is recorded as
    // ENOSPC. It returns the partial count when some bytes went out, else -1, and keeps only the
    // first error.
    calls.write = [](void* cookie, const char* data, size_t size) -> ssize_t {
        gxv_fault::fileCallReached();
        auto* self = static_cast<ABitmapFileWriter*>(cookie);
        size_t done = 0;
        while (done < size) {
            const ssize_t put = ::write(self->m_fd, data + done, size - done);
            if (put < 0 && errno == EINTR)
                continue;
            if (put <= 0) {
                // The libraries above say only "write error": the system's reason is kept here.
                if (!self->m_writeErrno)
                    self->m_writeErrno = put < 0 ? errno : ENOSPC;
                return done ? ssize_t(done) : -1;
            }
            done += size_t(put);
        }
        return ssize_t(done);
    };
    // The cookie is this writer, so the stream must be closed before the writer goes; discard and
    // commit both close it.
    calls.close = [](void* cookie) { return ::close(static_cast<ABitmapFileWriter*>(cookie)->m_fd); };
    m_fd = fd;
    m_writeErrno = 0;
    m_file = ::fopencookie(this, "wb", calls);
    if (!m_file) {
        // The reason is taken before close can change errno. No stream owns fd yet, so it is
        // closed here, and discard then removes the temporary.
        const gxv::Status failed = gxv::Status::failure(m_target.str() + ": " + systemReason());
        ::close(fd);
        discard();
        return failed;
    }
    return gxv::Status::ok();
}

std::string ABitmapFileWriter::writeFailure() const
{
    return m_writeErrno ? std::strerror(m_writeErrno) : std::string();
}

gxv::Status ABitmapFileWriter::commit()
{
    if (!m_file)
        return gxv::Status::failure(m_target.str() + ": the file was not opened");
    // ferror also catches write failures that earlier writes reported through the cookie.
    bool written = std::fflush(m_file) == 0 && !std::ferror(m_file);
    if (written) {
        gxv_fault::fileCallReached();
        written = ::fsync(m_fd) == 0;
    }
    // The reason is fixed before fclose can change errno. The saved write error is preferred to
    // fsync's errno.
    const std::string reason = written ? std::string() : m_writeErrno ? writeFailure() : systemReason();
    // fclose runs even after a failure so the descriptor is released. A failing close fails the
    // commit too.
    written = std::fclose(m_file) == 0 && written;
    m_file = nullptr;
    m_fd = -1;
    if (written)
        gxv_fault::fileCallReached();
    // If the write failed, no rename is attempted. If only the rename fails, reason is empty and
    // errno comes from the rename.
    if (!written || gxv_fault::gatedRename(m_tempPath.c_str(), m_target.getNativePath().c_str()) != 0) {
        const gxv::Status failed =
            gxv::Status::failure(m_target.str() + ": " + (reason.empty() ? systemReason() : reason));
        discard();
        return failed;
    }
    // This is cleared at once so that the destructor's discard leaves the file alone now that it
    // bears the target's name.
    m_tempPath.clear();
    // The rename lasts only once the folder is on disk too.
    const std::filesystem::path folder = std::filesystem::path(m_target.getNativePath()).parent_path();
    gxv_fault::flushToDisk(folder);
    return gxv::Status::ok();
}

gxv::Status ABitmapFileWriter::renderRgb(const ABitmap& bitmap, int width, int height,
                                         const uint8_t background[3], std::vector<uint8_t>& rgb)
{
    auto* transparent = dynamic_cast<const ATransparentBitmap*>(&bitmap);
    // The guards are made before getFinalHTOBmp loads anything, so they see whether pixels were
    // loaded and drop them on every return, failures included.
    PixelsForNow colourForNow(&bitmap);
    PixelsForNow maskForNow(transparent ? transparent->getMaskBitmap() : nullptr);
    HTOBitmap* raster = bitmap.getFinalHTOBmp();
    if (!raster || width <= 0 || height <= 0)
        return gxv::Status::failure("the picture has no pixels");
    std::unique_ptr<HTOBitmap> scaledColour;
    const HTOBitmap* colour = raster;
    if (raster->width() != width || raster->height() != height) {
        auto scaled = resized(*raster, width, height);
        if (!scaled)
            return scaled.status();
        scaledColour = std::move(*scaled);
        colour = scaledColour.get();
    }

    std::unique_ptr<HTOBitmap> scaledMask;
    const HTOBitmap* mask = nullptr;
    if (transparent && transparent->getMaskBitmap()) {
        HTOBitmap* maskRaster = transparent->getMaskBitmap()->getFinalHTOBmp();
        // The mask is used only when it is one byte a pixel and the size of the colour raster.
        // Otherwise it is ignored.
        if (maskRaster && maskRaster->bytesPerPixel() == 1 && maskRaster->width() == raster->width() &&
            maskRaster->height() == raster->height()) {
            mask = maskRaster;
            if (maskRaster->width() != width || maskRaster->height() != height) {
                auto scaled = resized(*maskRaster, width, height);
                if (!scaled)
                    return scaled.status();
                scaledMask = std::move(*scaled);
                mask = scaledMask.get();
            }
        }
    }

    // The supported layouts are 1 byte a pixel (grey, spread to all three channels), 3 (RGB) and 4
    // (RGB plus alpha).
    const int bpp = colour->bytesPerPixel();
    if (bpp != 1 && bpp != 3 && bpp != 4)
        return gxv::Status::failure("the picture's pixel layout is not supported");
    // The multiplication is done in size_t so that large sizes cannot overflow int.
    rgb.resize(size_t(width) * size_t(height) * 3);
    uint8_t* out = rgb.data();
    for (int y = 0; y < height; ++y) {
        const uint8_t* in = colour->row(y);
        const uint8_t* cover = mask ? mask->row(y) : nullptr;
        for (int x = 0; x < width; ++x, in += bpp, out += 3) {
            const uint8_t r = in[0];
            const uint8_t g = bpp == 1 ? in[0] : in[1];
            const uint8_t b = bpp == 1 ? in[0] : in[2];
            unsigned a = bpp == 4 ? in[3] : 255u;
            // The mask scales the alpha, with rounding. For example, alpha 255 and cover 128 give
            // (32640 + 127) / 255 = 128.
            if (cover)
                a = (a * cover[x] + 127) / 255;
            // Each channel is blended over the background with rounding. For example, r = 200, a =
            // 128 and background 255 give (25600 + 32385 + 127) / 255 = 227.
            out[0] = uint8_t((r * a + background[0] * (255 - a) + 127) / 255);
            out[1] = uint8_t((g * a + background[1] * (255 - a) + 127) / 255);
            out[2] = uint8_t((b * a + background[2] * (255 - a) + 127) / 255);
        }
    }
    return gxv::Status::ok();
}
