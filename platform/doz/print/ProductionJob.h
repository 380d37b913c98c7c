// Interlaces a package's views into the print image for a lens sheet: either straight
// into a TIFF file (WriteFinalImageToFile), or row by row for a caller that prints or
// draws the image itself (InitJob, ReadScanline, EndJob). Either way the job streams:
// memory holds a small window of each view and one strip of output, whatever the print
// size. The package is only read.
//
// The print is round(width inches x DPI) pixels wide and keeps the views' aspect ratio.
// Lens k starts at k x DPI / LPI print pixels; under each lens the views follow in the
// order the lens mirrors, the first view at the lens's right edge (bottom edge when
// rotated), reversed by horizontal flip. Rotation makes the lenses horizontal. Each view is
// filtered to the lens grid with the settings' filter; alignment bars, when asked for, are
// added above and below the image (beside it when rotated) and count in the print's size.
#pragma once

#include "doz/base/ProductionParams.h"
#include "doz/base/VxTypes.h"
#include "status/Expected.h"

#include <functional>
#include <memory>
#include <string>

namespace vx_doz {

class InterlacedRows;
class MarkedRows;
class ViewsPackage;

class ProductionJob {
public:
    // Told the percentage done while a file is written; returning false cancels the job,
    // which then fails and removes the partial file.
    using ProgressHook = std::function<bool(int percent)>;

    // Prints larger than this on a side are refused.
    static constexpr int kMaxPrintSide = 1 << 20;

    ProductionJob();
    virtual ~ProductionJob();
    ProductionJob(const ProductionJob&) = delete;
    ProductionJob& operator=(const ProductionJob&) = delete;

    // The package to interlace (not owned; it must outlive the job).
    VxStatus SetViewsPackage(ViewsPackage* package);
    // The print settings, copied: later changes to `params` do not reach this job.
    VxStatus SetProductionParams(const ProductionParams* params);
    VxStatus SetProductionParams(const ProductionParams& params) { return SetProductionParams(&params); }
    void SetProgressHook(ProgressHook hook) { progress_ = std::move(hook); }

    // Writes the print to GetFinalImageFullName() as a TIFF with the DPI in its resolution
    // tags (BigTIFF when larger than a classic TIFF holds): RGB tagged sRGB, or in the colour of
    // the output profile (RGB or CMYK) with that profile embedded. The file appears
    // only when complete; on failure or cancel nothing is left under its name.
    // A print larger than the room left on its disk is refused, with both sizes, before
    // anything is written.
    VxStatus WriteFinalImageToFile();

    // Prepares row access. The flag tells whether rows go to a file; access is the same.
    VxStatus InitJob(bool forFileOutput);
    int GetFinalImageWidth() const { return printWidth_; }
    int GetFinalImageHeight() const { return printHeight_; }
    // Bytes in one print row: 3 a pixel (sRGB; row access leaves printer colour to the caller).
    int GetScanlineSize() const { return printWidth_ * 3; }
    // Copies print row `row` into `buffer` (GetScanlineSize() bytes); any row, any order.
    VxStatus ReadScanline(int row, void* buffer);
    // Ends row access and lets go of the views.
    VxStatus EndJob();

    struct PrintSize {
        int width = 0;
        int height = 0;
    };
    // The print size for the settings and views given, alignment bars included, or the reason
    // the settings are unusable (zero, negative, NaN or infinite values, LPI above DPI, a print
    // too large). Used by InitJob; callers may use it to show the size beforehand.
    static gxv::Expected<PrintSize> ComputeFinalImageSize(const ProductionParams& params, int viewWidth,
                                                          int viewHeight);
    // Why no print can be made with these settings whatever the views (zero, negative, NaN or
    // infinite values, LPI above DPI, flat alignment marks); empty when they are usable. The module
    // asks this before it stores settings, so both sides refuse the same settings with the same words.
    static std::string WhyUnusable(const ProductionParams& params);

    const std::string& GetLastErrorText() const { return error_; }

private:
    VxStatus fail(std::string text);
    static gxv::Expected<PrintSize> computeImageSize(const ProductionParams& params, int viewWidth,
                                                     int viewHeight);
    static int barPixels(const ProductionParams& params);
    // Refuses a print of that many bytes a pixel that the disk holding path has no room for (headers and a
    // margin aside).
    VxStatus checkRoomFor(const std::string& path, int bytesPerPixel);
    static constexpr double kRoomToSpare = 1 << 20;

    ViewsPackage* package_ = nullptr;
    ProductionParams params_;
    bool hasParams_ = false;
    ProgressHook progress_;
    std::unique_ptr<InterlacedRows> rows_;
    std::unique_ptr<MarkedRows> print_;  // rows_ with the alignment bars
    int printWidth_ = 0;
    int printHeight_ = 0;
    std::string error_;
};

}  // namespace vx_doz
