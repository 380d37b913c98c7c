/*
 * Runs a print job. The package and settings are set first. InitJob then validates them, checks
 * that every view holds pixels, and stacks MarkedRows over InterlacedRows so that rows can be read
 * in any order. EndJob drops both and closes the views. WriteFinalImageToFile runs InitJob itself,
 * picks the colour, checks disk room for uncompressed output, then streams every marked row
 * through TiffWriter with throttled progress, ending the job whatever the outcome. Errors are
 * stored through fail, which always returns kVxFailed. The size checks are static so that callers
 * can run them before any job exists.
 */
#include "doz/print/ProductionJob.h"

#include "doz/base/PackageFiles.h"
#include "doz/print/InterlacedRows.h"
#include "doz/print/MarkedRows.h"
#include "doz/print/PrintColour.h"
#include "doz/store/ViewsPackage.h"
#include "doz/tiff/TiffWriter.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

namespace vx_doz {

namespace {
bool isPositive(double value)
{
    // isfinite rules out NaN and infinities before the sign test.
    return std::isfinite(value) && value > 0.0;
}

// Bytes as a person reads them: "1.9 TB", "512 MB".
std::string sizeText(double bytes)
{
    const char* units[] = {"bytes", "KB", "MB", "GB", "TB", "PB"};
    int unit = 0;
    // Divides by 1024 until the value is below 1024 or PB is reached. For example, 2.1e12 bytes
    // takes four divisions and shows as 1.9 TB.
    while (bytes >= 1024.0 && unit < 5) {
        bytes /= 1024.0;
        ++unit;
    }
    char text[32];
    // Plain bytes print with no decimals, larger units with one.
    snprintf(text, sizeof text, unit == 0 ? "%.0f %s" : "%.1f %s", bytes, units[unit]);
    return text;
}

std::string number(double value)
{
    char text[32];
    // %g drops trailing zeros, so messages show 300 or 0.5, and NaN or infinity is printed as
    // such.
    snprintf(text, sizeof text, "%g", value);
    return text;
}
}  // namespace

ProductionJob::ProductionJob() = default;
ProductionJob::~ProductionJob() = default;

VxStatus ProductionJob::fail(std::string text)
{
    error_ = std::move(text);
    return kVxFailed;
}

VxStatus ProductionJob::SetViewsPackage(ViewsPackage* package)
{
    // Any running job is ended first, so rows built from the old package never outlive the change.
    // A null package is still stored, which makes InitJob fail.
    EndJob();
    package_ = package;
    if (!package)
        return fail("no views package given");
    return kVxOk;
}

VxStatus ProductionJob::SetProductionParams(const ProductionParams* params)
{
    EndJob();
    if (!params) {
        hasParams_ = false;
        return fail("no production parameters given");
    }
    params_ = *params;
    hasParams_ = true;
    return kVxOk;
}

int ProductionJob::barPixels(const ProductionParams& params)
{
    // Gives the bar depth in print pixels, at least one. For example, 0.25 inch at 600 DPI is 150
    // pixels.
    const double pixels = std::round(params.GetMarksHeight() * params.GetDpi());
    return int(std::clamp(pixels, 1.0, double(kMaxPrintSide)));
}

gxv::Expected<ProductionJob::PrintSize> ProductionJob::ComputeFinalImageSize(const ProductionParams& params,
                                                                             int viewWidth, int viewHeight)
{
    gxv::Expected<PrintSize> size = computeImageSize(params, viewWidth, viewHeight);
    if (!size || params.GetMarks() == MarkPlace::None)
        return size;
    // A reference to the side the bars extend (height, or width when rotated), so that side is
    // grown in place.
    int& across = params.DoRotate() ? size->width : size->height;
    // The sum is taken in 64 bits so it cannot overflow before the check. For example, a height of
    // 1,048,500 plus 100 bar pixels is 1,048,600, which is above 1 << 20 = 1,048,576 and is
    // refused.
    const int64_t total = int64_t(across) + MarkedRows::addedPixels(params.GetMarks(), barPixels(params));
    if (total > kMaxPrintSide)
        return gxv::Status::failure("the print with its alignment marks would be " + std::to_string(total) +
                                    (params.DoRotate() ? " pixels wide" : " pixels high") + "; at most " +
                                    std::to_string(kMaxPrintSide) + " a side are supported");
    across = int(total);
    return size;
}

std::string ProductionJob::WhyUnusable(const ProductionParams& params)
{
    if (!isPositive(params.GetWidthInches()))
        return "the print width must be a positive number of inches, not " + number(params.GetWidthInches());
    if (!isPositive(params.GetDpi()))
        return "the printer resolution must be a positive number of DPI, not " + number(params.GetDpi());
    if (!isPositive(params.GetLpi()))
        return "the lens pitch must be a positive number of LPI, not " + number(params.GetLpi());
    // An LPI above the DPI would make a lens narrower than one printer pixel.
    if (params.GetLpi() > params.GetDpi())
        return "the lens pitch (" + number(params.GetLpi()) + " LPI) is finer than the printer resolution (" +
               number(params.GetDpi()) + " DPI)";
    // The marks' height matters only when marks are asked for.
    if (params.GetMarks() != MarkPlace::None && !isPositive(params.GetMarksHeight()))
        return "the alignment marks must be a positive number of inches high, not " +
               number(params.GetMarksHeight());
    return {};
}

gxv::Expected<ProductionJob::PrintSize> ProductionJob::computeImageSize(const ProductionParams& params,
                                                                        int viewWidth, int viewHeight)
{
    if (std::string why = WhyUnusable(params); !why.empty())
        return gxv::Status::failure(std::move(why));
    if (viewWidth <= 0 || viewHeight <= 0)
        return gxv::Status::failure("the package has no views to interlace");
    // Width comes from inches and height from the views' aspect ratio. For example, 10 inches at
    // 600 DPI with 1200 × 800 views gives 6000 × 4000.
    double w = std::round(params.GetWidthInches() * params.GetDpi());
    double h = std::round(w * viewHeight / viewWidth);
    // The limit is checked while the sizes are still doubles, so the int conversion below cannot
    // overflow.
    if (w > kMaxPrintSide || h > kMaxPrintSide)
        return gxv::Status::failure("the print would be " + number(w) + " x " + number(h) +
                                    " pixels; at most " + std::to_string(kMaxPrintSide) +
                                    " a side are supported");
    // A tiny width or an extreme aspect ratio can round to zero; for example, 0.0005 inch at 600
    // DPI rounds to 0.
    if (w < 1 || h < 1)
        return gxv::Status::failure("the print would be less than a pixel wide or high");
    return PrintSize{int(w), int(h)};
}

VxStatus ProductionJob::InitJob(bool)
{
    EndJob();
    if (!package_ || !package_->IsOpen())
        return fail("no views package to interlace");
    if (!hasParams_)
        return fail("no production parameters set");
    int views = package_->GetNumberOfViews();
    if (views < 1)
        return fail("the package " + package_->GetPackageVXVFileName() + " has no views");
    std::vector<VxImage*> images;
    for (int i = 0; i < views; ++i) {
        VxImage* image = package_->GetImage(i);
        // The failure names the first view that has no pixels.
        if (!image->HasPixels())
            return fail("view " + std::to_string(i) + " of " + package_->GetPackageVXVFileName() +
                        " has not been written");
        images.push_back(image);
    }
    // The whole print is checked (bars included); the interlacer makes the image inside it.
    gxv::Expected<PrintSize> size =
        ComputeFinalImageSize(params_, package_->GetImageWidth(), package_->GetImageHeight());
    // On success, size is replaced by the image size without bars, which the interlacer needs. A
    // print that fits only without its bars has already been refused.
    if (size)
        size = computeImageSize(params_, package_->GetImageWidth(), package_->GetImageHeight());
    if (!size)
        return fail("cannot interlace: " + size.reason());
    // MarkedRows keeps a reference to rows_, so print_ must be released before rows_.
    rows_ = std::make_unique<InterlacedRows>(std::move(images), size->width, size->height, params_.GetDpi(),
                                             params_.GetLpi(), params_.DoRotate(), params_.DoHorizontalFlip(),
                                             params_.GetFilter());
    print_ = std::make_unique<MarkedRows>(*rows_, params_.GetDpi(), params_.GetLpi(), params_.DoRotate(),
                                          params_.GetMarks(), barPixels(params_));
    // The job's size is that of the marked print, so ReadScanline's bounds and GetScanlineSize
    // include the bars.
    printWidth_ = print_->width();
    printHeight_ = print_->height();
    return kVxOk;
}

VxStatus ProductionJob::ReadScanline(int row, void* buffer)
{
    // rows_ is null before InitJob and after EndJob.
    if (!rows_)
        return fail("the job has not been started (InitJob)");
    if (!buffer)
        return fail("no buffer given for the interlaced row");
    if (row < 0 || row >= printHeight_)
        return fail("row " + std::to_string(row) + " is outside the print (" + std::to_string(printHeight_) +
                    " rows)");
    return vxStatusOf(print_->read(row, static_cast<uint8_t*>(buffer)), error_);
}

VxStatus ProductionJob::EndJob()
{
    // print_ refers to rows_, so it is released first.
    print_.reset();
    rows_.reset();
    printWidth_ = printHeight_ = 0;
    // This runs even when no job was started, so each Set call and each InitJob also closes the
    // package's views.
    if (package_)
        for (int i = 0; i < package_->GetNumberOfViews(); ++i)
            package_->GetImage(i)->Close();
    return kVxOk;
}

VxStatus ProductionJob::checkRoomFor(const std::string& path, int bytesPerPixel)
{
    // An uncompressed print's size is known before the first row: a print larger than the room
    // on the disk is refused rather than written until the disk is full.
    namespace fs = std::filesystem;
    // The size of the raw pixels. For example, 20000 × 30000 pixels at 3 bytes each is 1.8e9
    // bytes, about 1.7 GB.
    const double bytes = double(printWidth_) * double(printHeight_) * bytesPerPixel;
    std::error_code ec;
    fs::path folder = fs::path(path).parent_path();
    // A bare file name has no parent folder, so the current folder is asked instead.
    const fs::space_info room = fs::space(folder.empty() ? fs::path(".") : folder, ec);
    // When the free space cannot be found, the print is let through; kRoomToSpare (1 MB) covers
    // the headers and a margin.
    if (ec || double(room.available) >= bytes + kRoomToSpare)
        return kVxOk;
    return fail("the print would be " + std::to_string(printWidth_) + " x " + std::to_string(printHeight_) +
                " pixels, " + sizeText(bytes) + ", but only " + sizeText(double(room.available)) +
                " are free on the disk that holds " + folder.string());
}

VxStatus ProductionJob::WriteFinalImageToFile()
{
    // This is checked before InitJob, so a missing name fails without opening the views; without
    // settings, InitJob reports that instead.
    if (hasParams_ && params_.GetFinalImageFullName().empty())
        return fail("no output file name given for the interlaced image");
    // A nonzero result is a failure, and InitJob has already stored its message.
    if (InitJob(true))
        return kVxFailed;
    std::string path = pathFromCaller(params_.GetFinalImageFullName()).string();
    gxv::Expected<std::unique_ptr<PrintColour>> made = PrintColour::create(params_);
    if (!made) {
        EndJob();
        return fail("cannot print " + path + ": " + made.reason());
    }
    const std::unique_ptr<PrintColour>& colour = *made;
    const PrintCompression compression = params_.GetCompression();
    // A compressed file's size is not known in advance, so only uncompressed prints are checked
    // for room.
    VxStatus roomy =
        compression == PrintCompression::None ? checkRoomFor(path, colour->bytesPerPixel()) : kVxOk;
    // Each failing exit after InitJob calls EndJob so that the views are closed.
    if (VxStatus status = roomy) {
        EndJob();
        return status;
    }
    TiffWriter writer;
    writer.setColour(colour->isCmyk(), colour->profileBytes());
    colour->convertIn(writer);
    // This table is indexed by the PrintCompression value, so its order must follow that enum's
    // order.
    const TiffWriter::Compression scheme[] = {TiffWriter::Compression::None, TiffWriter::Compression::Lzw,
                                              TiffWriter::Compression::Deflate};
    gxv::Status status = writer.open(path, printWidth_, printHeight_, colour->bytesPerPixel(),
                                     params_.GetDpi(), scheme[int(compression)]);
    if (status) {
        int reported = -1;
        // The hook is called only when the whole percentage differs from the last one reported.
        // For example, with 4000 rows, 1% is reached at row 40. With no hook set, every call
        // returns true.
        status = writer.writeAll(*print_, [&](int done, int total) {
            // The 64-bit product keeps done × 100 from overflowing for prints near the size limit.
            int percent = int(int64_t(done) * 100 / total);
            if (!progress_ || percent == reported)
                return true;
            reported = percent;
            return progress_(percent);
        });
    }
    if (status)
        status = writer.finish();
    // A cancel keeps its status but is reworded to name the file that was not written.
    if (status.isCancelled())
        status = status.reworded("interlacing cancelled; " + path + " was not written");
    // The job ends whether writing succeeded, failed or was cancelled.
    EndJob();
    return vxStatusOf(status, error_);
}

}  // namespace vx_doz
