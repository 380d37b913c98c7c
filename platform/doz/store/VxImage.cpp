/*
 * Gives a package view row-at-a-time access to its TIFF file, taking the view's size, format and
 * file name from the owning package's manifest on every call. Reading and writing exclude each
 * other: a reader is opened on the first read and kept, while writing row 0 drops it and opens a
 * writer. Rows must then follow in order. Close finishes the writer and only then has the package
 * record the view.
 */
#include "doz/store/VxImage.h"

#include "doz/store/ViewsPackage.h"
#include "doz/tiff/TiffReader.h"
#include "doz/tiff/TiffWriter.h"

namespace vx_doz {

VxImage::VxImage(ViewsPackage& package, int index) : package_(package), index_(index) {}

VxImage::~VxImage() = default;

ImageFormat VxImage::GetImageFormat() const
{
    return package_.manifest_.format;
}
int VxImage::GetImageWidth() const
{
    return package_.manifest_.width;
}
int VxImage::GetImageHeight() const
{
    return package_.manifest_.height;
}
// Example: width 1000 in format 1 gives 1000 * 3 = 3000 bytes, the buffer size ReadScanline and
// WriteScanline expect.
int VxImage::GetScanlineSize() const
{
    return package_.manifest_.width * bytesPerPixel(package_.manifest_.format);
}

bool VxImage::HasPixels() const
{
    // Precondition: index_ is within the manifest's views, as the package renumbers views on
    // deletion.
    return package_.manifest_.views[size_t(index_)].hasPixels;
}

std::string VxImage::filePath() const
{
    return (package_.folder_ / package_.manifest_.views[size_t(index_)].fileName).string();
}

VxStatus VxImage::fail(std::string text)
{
    error_ = std::move(text);
    return kVxFailed;
}

void VxImage::release()
{
    reader_.reset();
    writer_.reset();
}

VxStatus VxImage::ReadScanline(void* buffer, int row)
{
    if (!buffer)
        return fail("no buffer given for reading " + filePath());
    if (row < 0 || row >= GetImageHeight())
        return fail("row " + std::to_string(row) + " is outside view " + filePath());
    if (writer_)
        return fail("view " + filePath() + " is being written; Close it before reading");
    if (!HasPixels())
        return fail("view " + filePath() + " has not been written yet");
    // The file is checked once against the manifest when opened; later reads reuse the reader
    // until Close or a write of row 0.
    if (!reader_) {
        auto reader = std::make_unique<TiffReader>();
        if (const gxv::Status opened = reader->open(filePath()); !opened)
            return fail(opened.reason());
        if (reader->width() != GetImageWidth() || reader->height() != GetImageHeight() ||
            reader->samplesPerPixel() != bytesPerPixel(GetImageFormat()))
            return fail("view " + filePath() + " does not match the package's size or format");
        reader_ = std::move(reader);
    }
    if (const gxv::Status read = reader_->read(row, static_cast<uint8_t*>(buffer)); !read)
        return fail(read.reason());
    return kVxOk;
}

VxStatus VxImage::WriteScanline(const void* buffer, int row)
{
    if (!buffer)
        return fail("no buffer given for writing " + filePath());
    if (row < 0 || row >= GetImageHeight())
        return fail("row " + std::to_string(row) + " is outside view " + filePath());
    // Row 0 discards any reader and any unfinished writer, so an interrupted write simply starts
    // over.
    if (row == 0) {
        release();
        auto writer = std::make_unique<TiffWriter>();
        writer->setDurable(!package_.scratch_);
        const gxv::Status opened =
            writer->open(filePath(), GetImageWidth(), GetImageHeight(), bytesPerPixel(GetImageFormat()));
        if (!opened)
            return vxStatusOf(opened, error_);
        writer_ = std::move(writer);
    }
    // Example: after rows 0 and 1, writing row 3 fails because rowsWritten() is 2; without row 0
    // there is no writer at all.
    if (!writer_ || writer_->rowsWritten() != row)
        return fail("rows of view " + filePath() + " must be written in order from row 0");
    if (const gxv::Status written = writer_->writeRow(static_cast<const uint8_t*>(buffer)); !written) {
        // After a failed row the writer is gone, so every later row fails until row 0 is written
        // again.
        writer_.reset();
        return vxStatusOf(written, error_);
    }
    return kVxOk;
}

VxStatus VxImage::Close()
{
    reader_.reset();
    if (!writer_)
        return kVxOk;
    // Moving the writer out ends this write whether finish succeeds or not; a failed finish is not
    // retried.
    std::unique_ptr<TiffWriter> writer = std::move(writer_);
    if (const gxv::Status finished = writer->finish(); !finished)
        return vxStatusOf(finished, error_);
    return vxStatusOf(package_.recordViewWritten(index_), error_);
}

}  // namespace vx_doz
