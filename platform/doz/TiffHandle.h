// One open libtiff handle whose warnings and errors are kept on the handle instead of
// being printed, so each failure can be reported with its file by whoever owns it.
#pragma once

#include <tiffio.h>

#include <memory>
#include <string>

namespace vx_doz {

class TiffHandle {
public:
    // Opens `path` with a libtiff mode string ("r", "w", "w8" for BigTIFF). Null on failure,
    // with the reason (libtiff's message when it gave one) in `whyNot`.
    static std::unique_ptr<TiffHandle> open(const std::string& path, const char* mode, std::string& whyNot);
    // The same on a file already open as descriptor `fd`, which the handle takes over (it is
    // closed with the handle, also on failure); `name` is the file's name in messages.
    static std::unique_ptr<TiffHandle> openDescriptor(int fd, const std::string& name, const char* mode,
                                                      std::string& whyNot);
    ~TiffHandle();
    TiffHandle(const TiffHandle&) = delete;
    TiffHandle& operator=(const TiffHandle&) = delete;

    TIFF* get() const { return tiff_; }

    // The last error libtiff reported on this handle, or `fallback` when it said nothing.
    std::string lastError(const char* fallback) const;

    // Flushes and closes the file (to disk too with `durable`); false when the final write
    // failed (a full disk shows here). The handle is closed either way.
    bool close(bool durable = true);

private:
    TiffHandle() = default;
    static std::unique_ptr<TiffHandle> openWith(const std::string& path, const char* mode,
                                                std::string& whyNot, int fd);
    static int onError(TIFF*, void* self, const char* module, const char* fmt, va_list ap);
    static int onWarning(TIFF*, void* self, const char* module, const char* fmt, va_list ap);

    TIFF* tiff_ = nullptr;
    std::string error_;
};

}  // namespace vx_doz
