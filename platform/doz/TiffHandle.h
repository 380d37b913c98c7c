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
    ~TiffHandle();
    TiffHandle(const TiffHandle&) = delete;
    TiffHandle& operator=(const TiffHandle&) = delete;

    TIFF* get() const { return tiff_; }

    // The last error libtiff reported on this handle, or `fallback` when it said nothing.
    std::string lastError(const char* fallback) const;

    // Flushes and closes the file; false when the final write failed (a full disk shows
    // here). The handle is closed either way.
    bool close();

private:
    TiffHandle() = default;
    static int onError(TIFF*, void* self, const char* module, const char* fmt, va_list ap);
    static int onWarning(TIFF*, void* self, const char* module, const char* fmt, va_list ap);

    TIFF* tiff_ = nullptr;
    std::string error_;
};

}  // namespace vx_doz
