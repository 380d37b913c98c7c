// AVXImageInterlace: a 3D image's print settings and its interlacing by the library's production
// job, either into a TIFF file or row by row for a caller that prints the interlaced image
// itself.
//
// Nothing here leaves a half-done result: settings the library could not interlace with are
// refused before the package takes them, a TIFF that fails or is cancelled leaves no file, and
// the row path never copies past either buffer. Each call says how it went as a Status; the
// image turns that into its own answer and last-error text.
#pragma once

#include "status/Expected.h"
#include "status/Status.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace vx_doz {
class ProductionJob;
class ViewsPackage;
}  // namespace vx_doz

class AFilePath;
class AProgressReporter;
class AVXImage;
class AVXProductionParams;
struct ARect;

class AVXImageInterlace {
public:
    // A row-by-row interlace under way: the image keeps it from prepareRows() to endRows().
    struct Rows {
        ~Rows();
        std::unique_ptr<vx_doz::ProductionJob> job;
        int width = 0;
        int height = 0;
        std::vector<uint8_t> row;
        // The package the job reads; rows are served only while the image still holds it.
        vx_doz::ViewsPackage* package = nullptr;
    };

    explicit AVXImageInterlace(AVXImage& image) : m_image(image) {}

    // Gives the package these settings and the image the resolution that makes it print at
    // their width; settings the library could not interlace with are refused.
    gxv::Status applySettings(const AVXProductionParams& params);
    // Whether params differ from the package's settings once stored as the package stores them;
    // a value single precision cannot hold exactly (720.3 DPI) entered again is no change.
    gxv::Expected<bool> differsFromStored(const AVXProductionParams& params) const;

    // Writes the interlaced image of the whole package to path as a TIFF, at dpi when it is not
    // 0, else at the package's resolution.
    gxv::Status writeTIFF(const AFilePath& path, double dpi, AProgressReporter* progress);

    // Row access: prepare once (the package brought up to date first), read rows, end once.
    gxv::Status prepareRows();
    void readRow(const ARect& rect, void* buffer, int byteCount);
    void endRows();

private:
    AVXImage& m_image;
};
