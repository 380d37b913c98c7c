// One view of a package: a TIFF file in the package folder, read and written a row at a
// time. Writing goes to a temporary file that Close() moves into place once every row is
// there, so a view is either complete or still the one it was before.
#pragma once

#include "doz/base/VxTypes.h"

#include <memory>
#include <string>

namespace vx_doz {

class TiffReader;
class TiffWriter;
class ViewsPackage;

class VxImage {
public:
    ~VxImage();
    VxImage(const VxImage&) = delete;
    VxImage& operator=(const VxImage&) = delete;

    ImageFormat GetImageFormat() const;
    int GetImageWidth() const;
    int GetImageHeight() const;
    // Bytes in one row: width times 3 (format 1) or 4 (format 2, the mask byte last).
    int GetScanlineSize() const;

    // Reads row `row` into `buffer` (GetScanlineSize() bytes); rows in any order. Fails for
    // a view that has never been written.
    VxStatus ReadScanline(void* buffer, int row);

    // Writes row `row` from `buffer`. Rows go in order from 0; writing row 0 again starts
    // the view over.
    VxStatus WriteScanline(const void* buffer, int row);

    // Ends reading or writing. After writing, moves the finished view into place and
    // records it in the manifest; fails (and keeps the old view) when rows are missing.
    VxStatus Close();

    // Whether the view holds pixels, that is, has been written completely at least once.
    bool HasPixels() const;

    const std::string& GetLastErrorText() const { return error_; }

private:
    friend class ViewsPackage;
    VxImage(ViewsPackage& package, int index);

    std::string filePath() const;
    VxStatus fail(std::string text);
    // Drops any open reader or writer without finishing a write.
    void release();

    ViewsPackage& package_;
    int index_;  // kept current by the package when views are deleted
    std::unique_ptr<TiffReader> reader_;
    std::unique_ptr<TiffWriter> writer_;
    std::string error_;
};

}  // namespace vx_doz
