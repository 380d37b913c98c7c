// libtiff prints to stderr by default and keeps a single global handler; the per-handle
// handlers of libtiff 4.5 let every reader and writer own its messages instead.
#include "doz/tiff/TiffHandle.h"

#include "fault/FileGate.h"
#include "fault/KillSwitch.h"

#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fcntl.h>

namespace vx_doz {

namespace {
// No single allocation libtiff makes for a view or a print strip needs more than this; a
// hostile file that asks for more is refused instead of exhausting memory.
constexpr tmsize_t kMaxSingleAlloc = tmsize_t(256) << 20;
}  // namespace

TiffHandle::Opened TiffHandle::open(const std::string& path, const char* mode)
{
    // Opened here rather than by libtiff, so that the file is reached through the file gate.
    const bool writes = std::strchr(mode, 'w') != nullptr;
    const int fd = gxv_fault::gatedOpen(
        path.c_str(), writes ? O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC : O_RDONLY | O_CLOEXEC, 0666);
    if (fd < 0)
        return gxv::Status::failure("cannot open " + path + ": " + std::strerror(errno));
    return openWith(path, mode, fd);
}

TiffHandle::Opened TiffHandle::openDescriptor(int fd, const std::string& name, const char* mode)
{
    return openWith(name, mode, fd);
}

TiffHandle::Opened TiffHandle::openWith(const std::string& path, const char* mode, int fd)
{
    std::unique_ptr<TiffHandle> handle(new TiffHandle);
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options) {
        if (fd >= 0)
            ::close(fd);
        return gxv::Status::failure("out of memory opening " + path);
    }
    TIFFOpenOptionsSetErrorHandlerExtR(options, &TiffHandle::onError, handle.get());
    TIFFOpenOptionsSetWarningHandlerExtR(options, &TiffHandle::onWarning, handle.get());
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, kMaxSingleAlloc);
    handle->tiff_ =
        fd >= 0 ? TIFFFdOpenExt(fd, path.c_str(), mode, options) : TIFFOpenExt(path.c_str(), mode, options);
    TIFFOpenOptionsFree(options);
    // libtiff owns the descriptor only once it has opened the file.
    if (!handle->tiff_ && fd >= 0)
        ::close(fd);
    if (!handle->tiff_)
        return handle->failure("cannot open " + path);
    return handle;
}

TiffHandle::~TiffHandle()
{
    if (tiff_)
        TIFFClose(tiff_);
}

gxv::Status TiffHandle::close(bool durable)
{
    if (!tiff_)
        return {};
    bool flushed = true;
    errno = 0;
    // A written file is renamed into place next; it must be on disk before the name is.
    if (TIFFGetMode(tiff_) != O_RDONLY) {
        gxv_fault::fileCallReached();
        flushed = TIFFFlush(tiff_) == 1 && (!durable || fsync(TIFFFileno(tiff_)) == 0);
    }
    const int systemError = errno;
    TIFFClose(tiff_);
    tiff_ = nullptr;
    return flushed ? gxv::Status() : gxv::Status::failure(writeError(systemError));
}

gxv::Status TiffHandle::failure(const std::string& fallback) const
{
    return gxv::Status::failure(error_.empty() ? fallback : error_);
}

std::string TiffHandle::writeError(int systemError) const
{
    std::string why = error_.empty() ? std::string("write failed") : error_;
    if (systemError == 0)
        return why;
    const std::string words = std::strerror(systemError);
    if (why.find(words) == std::string::npos)
        why += " (" + words + ")";
    return why;
}

int TiffHandle::onError(TIFF*, void* self, const char* module, const char* fmt, va_list ap)
{
    char text[512];
    vsnprintf(text, sizeof text, fmt, ap);
    auto* handle = static_cast<TiffHandle*>(self);
    handle->error_ = module && *module ? std::string(module) + ": " + text : std::string(text);
    return 1;
}

int TiffHandle::onWarning(TIFF*, void*, const char*, const char*, va_list)
{
    // Warnings (unknown tags and the like) never change what we read or write.
    return 1;
}

}  // namespace vx_doz
