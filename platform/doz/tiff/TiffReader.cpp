/*
 * Reads rows of a stripped TIFF of 8-bit samples through a TiffHandle, after checkLayout has
 * checked the image size, samples, planar layout and that every strip lies inside the file. read()
 * serves rows from a cache held in strip_. For uncompressed strips of the usual fill order it
 * fills that cache, or the caller's buffer, with pread through readRaw and bypasses libtiff. For
 * other strips it decodes one whole strip with loadStrip. Each failure during opening goes through
 * fail(), which closes the reader, so open() or openDescriptor() must succeed before read()
 * returns any rows.
 */
#include "doz/tiff/TiffReader.h"

#include "fault/FileGate.h"

#include "doz/tiff/TiffHandle.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <sys/stat.h>
#include <unistd.h>

namespace vx_doz {

namespace {
// Larger sides than this are refused before any strip is read.
constexpr uint32_t kMaxSide = 1u << 20;
// A decoded strip beyond this is refused; our own files use strips of a few hundred KB.
constexpr uint64_t kMaxStripBytes = uint64_t(64) << 20;
// Uncompressed rows are read in runs of about this many bytes: rows wider than half of it are
// read one a call straight into the caller's buffer.
constexpr size_t kRawRunBytes = size_t(32) << 10;
}  // namespace

TiffReader::TiffReader() = default;
TiffReader::~TiffReader() = default;

gxv::Status TiffReader::fail(std::string text)
{
    close();
    return gxv::Status::failure(std::move(text));
}

void TiffReader::close()
{
    handle_.reset();
    strip_.clear();
    // shrink_to_fit releases the buffer's memory as well as its length, so a closed reader keeps
    // no strip of up to kMaxStripBytes.
    strip_.shrink_to_fit();
    // With no cached rows, the range test in read() always misses, so no row from an earlier file
    // can be served; cachedFirst_ does not need resetting.
    cachedRows_ = 0;
    raw_ = false;
}

gxv::Status TiffReader::open(const std::string& path)
{
    // Drops any earlier file first, so one reader can be opened again and again.
    close();
    path_ = path;
    struct stat about {};
    // Directories and devices are refused before libtiff sees them; st_size is kept so checkLayout
    // can bound the strips.
    if (gxv_fault::gatedStat(path.c_str(), about) != 0 || !S_ISREG(about.st_mode))
        return fail("missing image file " + path);
    // "m": no memory mapping, so memory stays one strip a view whatever the file size.
    TiffHandle::Opened opened = TiffHandle::open(path, "rm");
    if (!opened)
        return fail("not a readable TIFF file " + path + ": " + opened.reason());
    handle_ = std::move(opened).value();
    return checkLayout(uint64_t(about.st_size));
}

gxv::Status TiffReader::openDescriptor(int fd, const std::string& name)
{
    close();
    path_ = name;
    struct stat about {};
    // Until TiffHandle takes the descriptor, the reader closes it itself, so the descriptor is
    // closed on every failure path.
    if (fd < 0 || ::fstat(fd, &about) != 0 || !S_ISREG(about.st_mode)) {
        if (fd >= 0)
            ::close(fd);
        return fail("missing image file " + name);
    }
    // From here TiffHandle owns fd, also when it fails, so it is not closed again here.
    TiffHandle::Opened opened = TiffHandle::openDescriptor(fd, name, "rm");
    if (!opened)
        return fail("not a readable TIFF file " + name + ": " + opened.reason());
    handle_ = std::move(opened).value();
    return checkLayout(uint64_t(about.st_size));
}

gxv::Status TiffReader::checkLayout(uint64_t fileSize)
{
    TIFF* tif = handle_->get();
    uint32_t width = 0, height = 0;
    uint16_t bits = 0, samples = 0, planar = PLANARCONFIG_CONTIG;
    if (TIFFIsTiled(tif))
        return fail("tiled TIFF files are not supported: " + path_);
    if (!TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height))
        return fail("TIFF file without image size: " + path_);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
    // Sides of 1 to 2^20 keep width * samples well inside int, so rowBytes() is at most 4 MiB.
    if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide)
        return fail("TIFF image size " + std::to_string(width) + " x " + std::to_string(height) +
                    " is out of range in " + path_);
    if (bits != 8)
        return fail("only 8 bits a sample are supported: " + path_);
    if (samples != 1 && samples != 3 && samples != 4)
        return fail("unsupported number of samples per pixel in " + path_);
    if (samples > 1 && planar != PLANARCONFIG_CONTIG)
        return fail("separate colour planes are not supported: " + path_);

    uint32_t rowsPerStrip = 0;
    TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    // A missing tag defaults to more rows than any image has and becomes height; a zero becomes 1.
    // For example, height 100 with a tag of 4294967295 gives 100.
    rowsPerStrip = std::min(std::max(rowsPerStrip, 1u), height);
    // Computed in 64 bits, because 2^20 rows of 2^20 pixels would overflow 32 bits. For example,
    // 1000 rows × 20000 pixels × 3 samples is 60,000,000 bytes, which is under the 67,108,864-byte
    // limit.
    uint64_t stripBytes = uint64_t(rowsPerStrip) * width * samples;
    if (stripBytes > kMaxStripBytes)
        return fail("TIFF strips are too large in " + path_);
    uint32_t strips = TIFFNumberOfStrips(tif);
    // The table must hold exactly ceil(height / rowsPerStrip) strips. For example, 1000 rows at 64
    // a strip need 16 strips. Otherwise a strip index computed from a row number in read() could
    // fall outside the table.
    if (strips != (height + rowsPerStrip - 1) / rowsPerStrip)
        return fail("TIFF strip table does not match the image in " + path_);

    for (uint32_t s = 0; s < strips; ++s) {
        int err = 0;
        uint64_t offset = TIFFGetStrileOffsetWithErr(tif, s, &err);
        uint64_t count = err ? 0 : TIFFGetStrileByteCountWithErr(tif, s, &err);
        // Testing offset > fileSize first keeps fileSize - offset from wrapping around; an empty
        // strip is refused as well.
        if (err || count == 0 || offset > fileSize || count > fileSize - offset)
            return fail("truncated or damaged TIFF file " + path_ + " (strip " + std::to_string(s) +
                        " lies outside the file)");
    }
    width_ = int(width);
    height_ = int(height);
    samples_ = samples;
    rowsPerStrip_ = rowsPerStrip;
    uint16_t compression = COMPRESSION_NONE, fillOrder = FILLORDER_MSB2LSB;
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    TIFFGetFieldDefaulted(tif, TIFFTAG_FILLORDER, &fillOrder);
    // libtiff reverses the bits of strips of the other fill order; those go through it.
    raw_ = compression == COMPRESSION_NONE && fillOrder == FILLORDER_MSB2LSB;
    // Rows a raw run holds: kRawRunBytes / rowBytes(), at least 1 and at most one strip. For
    // example, 4000 RGB pixels make 12000-byte rows and runs of 2 rows, while 20000 grey pixels
    // make runs of 1 row.
    rawRun_ = int(std::min<size_t>(rowsPerStrip, std::max<size_t>(1, kRawRunBytes / rowBytes())));
    return {};
}

gxv::Status TiffReader::loadStrip(uint32_t strip)
{
    uint32_t firstRow = strip * rowsPerStrip_;
    // The last strip may be short. For example, with 1000 rows at 64 a strip, strip 15 starts at
    // row 960 and holds 40 rows.
    uint32_t rows = std::min<uint32_t>(rowsPerStrip_, uint32_t(height_) - firstRow);
    tmsize_t wanted = tmsize_t(rows) * tmsize_t(rowBytes());
    // The buffer always holds a full strip, so libtiff has room for a full strip's data, while
    // wanted counts only the rows that exist.
    strip_.resize(size_t(rowsPerStrip_) * rowBytes());
    // The cache is emptied before decoding, so a failed decode leaves no rows marked valid.
    cachedRows_ = 0;
    tmsize_t got = TIFFReadEncodedStrip(handle_->get(), strip, strip_.data(), tmsize_t(strip_.size()));
    // got < wanted also covers libtiff's -1 error result; the message is libtiff's last error, or
    // the fallback when it gave none.
    if (got < wanted)
        return handle_->failure("data missing or damaged")
            .prefixed("cannot decode strip " + std::to_string(strip) + " of " + path_ + ": ");
    cachedFirst_ = int(firstRow);
    cachedRows_ = int(rows);
    return {};
}

gxv::Status TiffReader::readRaw(int y, int rows, uint8_t* out)
{
    TIFF* tif = handle_->get();
    const uint32_t strip = uint32_t(y) / rowsPerStrip_;
    // skip is y's byte offset inside its strip. For example, with 64 rows a strip, row 70 is in
    // strip 1, 6 rows in.
    const uint64_t skip = uint64_t(uint32_t(y) - strip * rowsPerStrip_) * rowBytes();
    const uint64_t wanted = uint64_t(rows) * rowBytes();
    int err = 0;
    const uint64_t offset = TIFFGetStrileOffsetWithErr(tif, strip, &err);
    const uint64_t count = err ? 0 : TIFFGetStrileByteCountWithErr(tif, strip, &err);
    // The strip's byte count must cover the requested rows. checkLayout has already placed every
    // strip inside the file.
    if (err || count < skip + wanted)
        return gxv::Status::failure("cannot decode strip " + std::to_string(strip) + " of " + path_ +
                                    ": data missing or damaged");
    // pread reads at absolute offsets and leaves the descriptor's position alone.
    const int fd = TIFFFileno(tif);
    for (uint64_t done = 0; done < wanted;) {
        const ssize_t got = ::pread(fd, out + done, size_t(wanted - done), off_t(offset + skip + done));
        if (got < 0 && errno == EINTR)
            continue;
        // A result of 0 means the file ended before all wanted bytes arrived.
        if (got <= 0)
            return gxv::Status::failure("cannot read strip " + std::to_string(strip) + " of " + path_ + ": " +
                                        (got < 0 ? std::strerror(errno) : "the file ends early"));
        done += uint64_t(got);
    }
    return {};
}

gxv::Status TiffReader::read(int y, uint8_t* out)
{
    if (!handle_)
        return gxv::Status::failure("no TIFF file is open for reading");
    if (y < 0 || y >= height_)
        return gxv::Status::failure("row " + std::to_string(y) + " is outside " + path_);
    if (y < cachedFirst_ || y >= cachedFirst_ + cachedRows_) {
        // Rows too wide for a run go straight into out and leave the cache as it was.
        if (raw_ && rawRun_ == 1)
            return readRaw(y, 1, out);
        if (raw_) {
            // First row after y's strip, capped at height, so a run never crosses a strip, as
            // readRaw requires. For example, with 64 rows a strip and y = 70, stripEnd is 128.
            const uint32_t stripEnd =
                std::min<uint32_t>((uint32_t(y) / rowsPerStrip_ + 1) * rowsPerStrip_, uint32_t(height_));
            const int rows = std::min(rawRun_, int(stripEnd - uint32_t(y)));
            strip_.resize(size_t(rawRun_) * rowBytes());
            // The cache is invalidated before the read, so a failed read leaves no half-filled
            // rows marked valid.
            cachedRows_ = 0;
            if (gxv::Status status = readRaw(y, rows, strip_.data()); !status)
                return status;
            cachedFirst_ = y;
            cachedRows_ = rows;
        } else if (gxv::Status status = loadStrip(uint32_t(y) / rowsPerStrip_); !status) {
            return status;
        }
    }
    // Row y lies (y - cachedFirst_) rows into the cached rows.
    std::memcpy(out, strip_.data() + size_t(y - cachedFirst_) * rowBytes(), rowBytes());
    return {};
}

}  // namespace vx_doz
