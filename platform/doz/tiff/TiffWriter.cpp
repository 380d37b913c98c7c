/*
 * Streams rows into a TIFF strip by strip through a StripPipeline. writeRow() and writeAll() fill
 * strip buffers taken from the pipeline, submitStrip() hands each full buffer over, encoder()
 * converts and compresses strips on the encoder threads, and putStrip() writes them through the
 * TiffHandle. When durable, putStrip() also tells a WriteBehind how many bytes it wrote, so data
 * reaches the disk in slices. The file is written under a temporary sibling name. finish() drains
 * the pipeline, stops the WriteBehind, closes the handle and only then renames the file to its
 * target. Write failures abandon the file, and failed_ keeps the reason for a later finish().
 */
#include "doz/tiff/TiffWriter.h"

#include "fault/FileGate.h"

#include "doz/base/PackageFiles.h"
#include "doz/base/RowSource.h"
#include "doz/tiff/StripCompression.h"
#include "doz/tiff/StripPipeline.h"
#include "doz/tiff/TiffHandle.h"
#include "doz/tiff/WriteBehind.h"
#include "fault/KillSwitch.h"
#include "fault/OrphanedTemporaries.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace vx_doz {

namespace fs = std::filesystem;
using gxv_fault::removeOrphanedTemporaries;

namespace {
// Strips of about this many bytes keep memory small and libtiff's strip tables short.
constexpr size_t kStripBytes = size_t(256) << 10;
// A file that is flushed when finished is flushed in slices of this many bytes as it is written.
constexpr uint64_t kWriteBehindSlice = uint64_t(32) << 20;
// Classic TIFF addresses 4 GB; the headroom covers tags, strip tables and PackBits growth.
constexpr uint64_t kClassicLimit = (uint64_t(4) << 30) - (uint64_t(64) << 20);

std::string temporaryNameFor(const std::string& path)
{
    return temporarySibling(std::filesystem::path(path)).string();
}
}  // namespace

TiffWriter::TiffWriter() = default;

TiffWriter::~TiffWriter()
{
    // An unfinished file is removed; after a successful finish() there is no handle and no
    // temporary name, so this does nothing.
    abandon();
}

bool TiffWriter::needsBigTiff(int width, int height, int samplesPerPixel, Compression compression)
{
    // Computed in 64 bits. With LZW, 3e9 raw bytes grow to 4.5e9, which is past the limit of
    // 4,227,858,432, so the file needs BigTIFF. Uncompressed, the same image grows to about 3.02e9
    // bytes and fits a classic file.
    uint64_t raw = uint64_t(width) * uint64_t(height) * uint64_t(samplesPerPixel);
    // LZW spends at most 12 bits a byte on noise; PackBits and Deflate grow data by less than
    // one byte in 128.
    if (compression == Compression::Lzw)
        return raw + raw / 2 > kClassicLimit;
    return raw + raw / 128 > kClassicLimit;
}

std::function<bool(int, uint8_t*, size_t, std::vector<uint8_t>&)> TiffWriter::encoder()
{
    const bool compress = compression_ == Compression::Lzw || compression_ == Compression::Deflate;
    // Strips that are neither converted nor compressed here reach putStrip unchanged; PackBits is
    // left for libtiff to do.
    if (!compress && converters_.empty())
        return nullptr;
    auto compressor = compression_ == Compression::Lzw ? lzwCompress : deflateCompress;
    // Each encoder index gets its own scratch strip, sized here before the threads start, so two
    // threads never share one.
    converted_.resize(converters_.size());
    // The pipeline that calls it ends before this writer's file does.
    return [this, compress, compressor](int encoder, uint8_t* in, size_t bytes, std::vector<uint8_t>& out) {
        if (!converters_.empty()) {
            // Without compression the converted rows go straight into out, which is what putStrip
            // receives.
            std::vector<uint8_t>& converted = compress ? converted_[size_t(encoder)] : out;
            // Counts only the rows the strip really holds, so the short last strip works too.
            const size_t rows = bytes / inRowBytes_;
            converted.resize(rows * rowBytes_);
            for (size_t r = 0; r < rows; ++r)
                converters_[size_t(encoder)](in + r * inRowBytes_, converted.data() + r * rowBytes_,
                                             size_t(width_));
            if (!compress)
                return true;
            in = converted.data();
            bytes = converted.size();
        }
        // The rows are differenced before compression, matching the horizontal predictor tag that
        // describe() writes for LZW and Deflate.
        differenceRows(in, bytes, rowBytes_, samples_);
        return compressor(in, bytes, out);
    };
}

gxv::Status TiffWriter::fail(std::string text)
{
    failed_ = gxv::Status::failure(std::move(text));
    return failed_;
}

void TiffWriter::setConversion(int samples, std::function<RowConverter()> make)
{
    // This takes effect at the next open(), which is where the converters are made.
    convertFrom_ = samples;
    makeConverter_ = std::move(make);
}

void TiffWriter::setColour(bool cmyk, std::vector<uint8_t> iccProfile)
{
    cmyk_ = cmyk;
    icc_ = std::move(iccProfile);
}

// The tags of a file about to be written: its size, samples, colour, compression and strips.
void TiffWriter::describe(TiffHandle& handle, int width, int height, int samplesPerPixel, double dpi,
                          Compression compression) const
{
    TIFF* tif = handle.get();
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(width));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(height));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samplesPerPixel);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // CMYK is used only with 4 samples; otherwise 4 samples mean RGB plus an unassociated extra
    // sample.
    const bool inks = cmyk_ && samplesPerPixel == 4;
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC,
                 samplesPerPixel == 1 ? PHOTOMETRIC_MINISBLACK
                 : inks               ? PHOTOMETRIC_SEPARATED
                                      : PHOTOMETRIC_RGB);
    if (inks) {
        TIFFSetField(tif, TIFFTAG_INKSET, INKSET_CMYK);
    } else if (samplesPerPixel == 4) {
        uint16_t extra = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &extra);
    }
    if (!icc_.empty())
        TIFFSetField(tif, TIFFTAG_ICCPROFILE, uint32_t(icc_.size()), icc_.data());
    // The table is indexed by the Compression value, so its order must follow the enum: None,
    // PackBits, Lzw, Deflate.
    const uint16_t scheme[] = {COMPRESSION_NONE, COMPRESSION_PACKBITS, COMPRESSION_LZW,
                               COMPRESSION_ADOBE_DEFLATE};
    TIFFSetField(tif, TIFFTAG_COMPRESSION, scheme[int(compression)]);
    if (compression == Compression::Lzw || compression == Compression::Deflate)
        TIFFSetField(tif, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(rowsPerStrip_));
    // A dpi of 0 or less writes no resolution tags.
    if (dpi > 0.0) {
        TIFFSetField(tif, TIFFTAG_XRESOLUTION, float(dpi));
        TIFFSetField(tif, TIFFTAG_YRESOLUTION, float(dpi));
        TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    }
}

gxv::Status TiffWriter::open(const std::string& path, int width, int height, int samplesPerPixel, double dpi,
                             Compression compression, BigTiff bigTiff)
{
    abandon();
    // Clearing failed_ makes finish() report on this file and not on one that failed before.
    failed_ = {};
    if (path.empty())
        return fail("no output file name given");
    if (width <= 0 || height <= 0)
        return fail("cannot write an empty image to " + path);
    if (samplesPerPixel != 1 && samplesPerPixel != 3 && samplesPerPixel != 4)
        return fail("unsupported samples per pixel for " + path);

    const bool large = needsBigTiff(width, height, samplesPerPixel, compression);
    bigTiff_ = bigTiff == BigTiff::Always || (bigTiff == BigTiff::Auto && large);
    if (bigTiff == BigTiff::Never && large)
        return fail("image too large for a classic TIFF file: " + path);

    converters_.clear();
    // A converter for each encoder thread is made now; a null one fails open() before any file is
    // created.
    if (makeConverter_)
        for (int i = 0; i < StripPipeline::encoderCount(); ++i)
            if (!converters_.emplace_back(makeConverter_()))
                return fail("cannot convert the rows' colours for " + path);

    removeOrphanedTemporaries(path, ".partial-");
    std::string tempPath = temporaryNameFor(path);
    gxv_fault::fileCallReached();
    TiffHandle::Opened opened = TiffHandle::open(tempPath, bigTiff_ ? "w8" : "w");
    if (!opened)
        return fail("cannot create " + path + ": " + opened.reason());
    std::unique_ptr<TiffHandle> handle = std::move(opened).value();

    rowBytes_ = size_t(width) * size_t(samplesPerPixel);
    inRowBytes_ = size_t(width) * size_t(makeConverter_ ? convertFrom_ : samplesPerPixel);
    // About kStripBytes a strip, and at least one row. For example, 5000 RGB pixels make
    // 15000-byte rows, so 262144 / 15000 gives 17 rows a strip; rows wider than kStripBytes give
    // 1.
    rowsPerStrip_ = int(std::max<size_t>(1, std::min<size_t>(height, kStripBytes / rowBytes_)));
    describe(*handle, width, height, samplesPerPixel, dpi, compression);

    // State is stored only once the file and its tags exist, so a failed open() leaves isOpen()
    // false.
    handle_ = std::move(handle);
    path_ = path;
    tempPath_ = tempPath;
    width_ = width;
    height_ = height;
    samples_ = samplesPerPixel;
    compression_ = compression;
    rowsInStrip_ = 0;
    nextRow_ = 0;
    nextStrip_ = 0;
    return {};
}

gxv::Status TiffWriter::putStrip(uint32_t index, const uint8_t* data, size_t bytes)
{
    gxv_fault::fileCallReached();
    // Uncompressed and already compressed strips go to the file as they are, without libtiff
    // copying them through its own buffer first.
    void* bytesOut = const_cast<uint8_t*>(data);
    // errno is cleared so writeError() sees only what this write set.
    errno = 0;
    // PackBits goes through libtiff's encoder; uncompressed strips and strips encoder() has
    // already compressed are written raw.
    const tmsize_t written = compression_ == Compression::PackBits
                                 ? TIFFWriteEncodedStrip(handle_->get(), index, bytesOut, tmsize_t(bytes))
                                 : TIFFWriteRawStrip(handle_->get(), index, bytesOut, tmsize_t(bytes));
    if (written < 0)
        return gxv::Status::failure(handle_->writeError(errno));
    // Only bytes that were written count toward WriteBehind's next flush.
    if (writeBehind_)
        writeBehind_->wrote(bytes);
    return {};
}

uint8_t* TiffWriter::stripBuffer()
{
    if (strip_)
        return strip_;
    // WriteBehind starts with the pipeline, before the first strip is written, and only for
    // durable files.
    if (!pipeline_ && durable_)
        writeBehind_ = std::make_unique<WriteBehind>(TIFFFileno(handle_->get()), kWriteBehindSlice);
    if (!pipeline_)
        pipeline_ =
            std::make_unique<StripPipeline>(inRowBytes_ * size_t(rowsPerStrip_), nextStrip_, encoder(),
                                            [this](uint32_t index, const uint8_t* data, size_t bytes) {
                                                return putStrip(index, data, bytes);
                                            });
    strip_ = pipeline_->nextBuffer();
    return strip_;
}

void TiffWriter::submitStrip()
{
    // Only the filled rows are submitted, so a short last strip has its true size.
    pipeline_->submit(inRowBytes_ * size_t(rowsInStrip_));
    strip_ = nullptr;
    rowsInStrip_ = 0;
    ++nextStrip_;
}

// Stops the pipeline and reports its first failure; callers reach it once a write has failed.
gxv::Status TiffWriter::writeFailed()
{
    // The pipeline's first failure is collected before abandon(), which would drop the pipeline.
    const gxv::Status finished = pipeline_->finish();
    abandon();
    return fail("cannot write " + path_ + ": " + finished.reason());
}

gxv::Status TiffWriter::writeRow(const uint8_t* row)
{
    if (!handle_)
        return fail("no TIFF file is open for writing");
    if (nextRow_ >= height_)
        return fail("too many rows written to " + path_);
    uint8_t* strip = stripBuffer();
    if (!strip)
        return writeFailed();
    std::memcpy(strip + inRowBytes_ * size_t(rowsInStrip_), row, inRowBytes_);
    ++rowsInStrip_;
    ++nextRow_;
    // A full strip is handed over at once.
    if (rowsInStrip_ == rowsPerStrip_)
        submitStrip();
    return {};
}

gxv::Status TiffWriter::writeAll(RowSource& source, const Progress& progress)
{
    if (!handle_)
        return fail("no TIFF file is open for writing");
    if (source.width() != width_ || source.height() != height_ ||
        size_t(source.width()) * size_t(source.bytesPerPixel()) != inRowBytes_) {
        abandon();
        return fail("row source does not match the image being written to " + path_);
    }
    // Rows are made straight into the strip buffers that the pipeline writes.
    while (nextRow_ < height_) {
        uint8_t* strip = stripBuffer();
        if (!strip)
            return writeFailed();
        // Fills the rest of the current strip, which writeRow() may have started. For example,
        // with 17 rows a strip and 5 already filled, this fills 12.
        const int rows = std::min(rowsPerStrip_ - rowsInStrip_, height_ - nextRow_);
        for (int r = 0; r < rows; ++r, ++nextRow_) {
            if (const gxv::Status read = source.read(nextRow_, strip + inRowBytes_ * size_t(rowsInStrip_));
                !read) {
                abandon();
                return fail("reading row " + std::to_string(nextRow_) + " for " + path_ + " failed (" +
                            read.reason() + ")");
            }
            ++rowsInStrip_;
            if (progress && !progress(nextRow_ + 1, height_)) {
                abandon();
                failed_ = gxv::Status::cancelled();
                return failed_;
            }
        }
        // Only the final strip can be left part-full here; finish() submits it.
        if (rowsInStrip_ == rowsPerStrip_)
            submitStrip();
    }
    return {};
}

gxv::Status TiffWriter::finish()
{
    if (!handle_)
        return failed_.isOk() ? fail("no TIFF file is open for writing") : failed_;
    if (nextRow_ != height_) {
        std::string text = "only " + std::to_string(nextRow_) + " of " + std::to_string(height_) +
                           " rows were written to " + path_;
        abandon();
        return fail(text);
    }
    if (rowsInStrip_ > 0)
        submitStrip();
    if (pipeline_) {
        // Waits for every submitted strip to be written; any failure abandons the file.
        if (!pipeline_->finish())
            return writeFailed();
        pipeline_.reset();
    }
    if (writeBehind_) {
        // WriteBehind stops after the pipeline's last write and before the handle closes its
        // descriptor.
        const gxv::Status flushed = writeBehind_->stop();
        writeBehind_.reset();
        if (!flushed) {
            abandon();
            return fail("cannot complete " + path_ + ": " + flushed.reason());
        }
    }
    if (const gxv::Status closed = handle_->close(durable_); !closed) {
        handle_.reset();
        abandon();
        return fail("cannot complete " + path_ + ": " + closed.reason());
    }
    handle_.reset();
    std::error_code ec;
    gxv_fault::fileCallReached();
    // The target name changes only here, after the data and the file have been closed.
    gxv_fault::gatedRename(tempPath_, path_, ec);
    if (ec) {
        // A failed rename removes the temporary file, so nothing of this file is left behind.
        gxv_fault::gatedRemove(tempPath_, ec);
        tempPath_.clear();
        return fail("cannot move the finished file into place at " + path_);
    }
    tempPath_.clear();
    // The print is in place; a folder that cannot be flushed is no reason to call it failed.
    if (durable_)
        static_cast<void>(syncFolder(fs::path(path_).parent_path().empty() ? fs::path(".")
                                                                           : fs::path(path_).parent_path()));
    return {};
}

void TiffWriter::abandon()
{
    pipeline_.reset();  // its threads use the handle until they stop
    // WriteBehind's destructor stops its thread before the handle below closes the descriptor it
    // syncs.
    writeBehind_.reset();
    strip_ = nullptr;
    rowsInStrip_ = 0;
    handle_.reset();
    if (!tempPath_.empty()) {
        std::error_code ec;
        // tempPath_ is cleared, so a second abandon() does nothing.
        gxv_fault::gatedRemove(tempPath_, ec);
        tempPath_.clear();
    }
}

}  // namespace vx_doz
