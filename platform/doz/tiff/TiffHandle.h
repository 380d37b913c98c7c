// One open libtiff handle whose warnings and errors are kept on the handle instead of
// being printed, so each failure can be reported with its file by whoever owns it.
#pragma once

#include "status/Expected.h"

#include <tiffio.h>

#include <memory>
#include <string>

namespace vx_doz {

class TiffHandle {
public:
    using Opened = gxv::Expected<std::unique_ptr<TiffHandle>>;

    // Opens `path` with a libtiff mode string ("r", "w", "w8" for BigTIFF); a failure's reason
    // is libtiff's message when it gave one.
    static Opened open(const std::string& path, const char* mode);
    // The same on a file already open as descriptor `fd`, which the handle takes over (it is
    // closed with the handle, also on failure); `name` is the file's name in messages.
    static Opened openDescriptor(int fd, const std::string& name, const char* mode);
    ~TiffHandle();
    TiffHandle(const TiffHandle&) = delete;
    TiffHandle& operator=(const TiffHandle&) = delete;

    TIFF* get() const { return tiff_; }

    // A failure in libtiff's words for the last error it reported on this handle, or in
    // `fallback`'s when it said nothing.
    gxv::Status failure(const std::string& fallback) const;
    // Why a write failed: libtiff says "Write error" where the system said why (a full disk,
    // a quota), so the system's words for `systemError` are added when libtiff left them out.
    std::string writeError(int systemError) const;

    // Flushes and closes the file (to disk too with `durable`); a failure of the final write
    // (a full disk shows here) says why. The handle is closed either way.
    gxv::Status close(bool durable = true);

private:
    TiffHandle() = default;
    static Opened openWith(const std::string& path, const char* mode, int fd);
    static int onError(TIFF*, void* self, const char* module, const char* fmt, va_list ap);
    static int onWarning(TIFF*, void* self, const char* module, const char* fmt, va_list ap);

    TIFF* tiff_ = nullptr;
    std::string error_;
};

}  // namespace vx_doz
