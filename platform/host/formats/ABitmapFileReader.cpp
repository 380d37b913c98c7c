/*
 * Reads PNG, JPEG and TIFF pictures into ABitmaps. read and readMemory open a stdio stream, over a
 * file or over the caller's bytes, and detectFormat picks the format from the leading bytes.
 * readAs then dispatches to that format's reader with the limits. readBitmapFile adds "name[N]"
 * page selection on top. Canvas holds a picture as its rows are filled: begin or beginLevels
 * checks the size, then allocates the bitmap, or streams rows in order to limits.rows when that
 * sink is set. Rows are turned into sRGB when a colour profile was set, and take applies the
 * orientation and hands the bitmap over.
 */
#include "host/formats/ABitmapFileReader.h"

#include "fault/FileGate.h"

#include "host/model/ABitmap.h"
#include "host/formats/ABitmapJpegReader.h"
#include "host/formats/ABitmapOrientation.h"
#include "host/formats/ABitmapPngReader.h"
#include "host/formats/ABitmapTiffReader.h"
#include "host/model/ATransparentBitmap.h"

#include "pxrl/HTOBitmap.h"

#include "color/ColorProfile.h"
#include "color/ColorTransform.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <new>

namespace {

constexpr double kDefaultDpi = 72.0;

struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

double usableDpi(double dpi)
{
    // A NaN, infinite, zero or negative resolution becomes 72 dpi.
    return std::isfinite(dpi) && dpi > 0 ? dpi : kDefaultDpi;
}

using ReadBitmap = gxv::Expected<std::unique_ptr<ABitmap>>;

ReadBitmap readAs(ABitmapFileReader::Format format, FILE* file, const ABitmapReadLimits& limits)
{
    // Only TIFF can hold more than one page; Unknown passes on to fail with the format message
    // below.
    if (limits.page > 1 && format != ABitmapFileReader::Format::Tiff &&
        format != ABitmapFileReader::Format::Unknown)
        return gxv::Status::failure(std::string("the ") + ABitmapFileReader::formatName(format) +
                                    " file has no page " + std::to_string(limits.page) +
                                    "; it holds only page 1");
    // A decoder that runs out of memory part-way must not take the caller down with it.
    try {
        switch (format) {
        case ABitmapFileReader::Format::Png:
            return ABitmapPngReader::read(file, limits);
        case ABitmapFileReader::Format::Jpeg:
            return ABitmapJpegReader::read(file, limits);
        case ABitmapFileReader::Format::Tiff:
            return ABitmapTiffReader::read(file, limits);
        case ABitmapFileReader::Format::Unknown:
            break;
        }
        // Reached only for Unknown.
        return gxv::Status::failure("not a PNG, JPEG or TIFF picture");
    } catch (const std::bad_alloc&) {
        return gxv::Status::failure("not enough memory for the picture");
    }
}

}  // namespace

ABitmapFileReader::Format ABitmapFileReader::detectFormat(const void* head, size_t size)
{
    auto* b = static_cast<const uint8_t*>(head);
    static const uint8_t png[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // A head shorter than a signature cannot match it, so a two-byte file reads as Unknown.
    if (size >= 8 && std::memcmp(b, png, 8) == 0)
        return Format::Png;
    if (size >= 3 && b[0] == 0xff && b[1] == 0xd8 && b[2] == 0xff)
        return Format::Jpeg;
    // Classic TIFF (42) and BigTIFF (43), in either byte order.
    if (size >= 4 && ((b[0] == 'I' && b[1] == 'I' && (b[2] == 42 || b[2] == 43) && b[3] == 0) ||
                      (b[0] == 'M' && b[1] == 'M' && b[2] == 0 && (b[3] == 42 || b[3] == 43))))
        return Format::Tiff;
    return Format::Unknown;
}

const char* ABitmapFileReader::formatName(Format format)
{
    switch (format) {
    case Format::Png:
        return "PNG";
    case Format::Jpeg:
        return "JPEG";
    case Format::Tiff:
        return "TIFF";
    case Format::Unknown:
        break;
    }
    return "unknown";
}

ReadBitmap ABitmapFileReader::read(const AFilePath& path, const ABitmapReadLimits& limits)
{
    const std::string name = path.str();
    FilePtr file(gxv_fault::gatedFopen(path.getNativePath().c_str(), "rb"));
    // errno is the one left by the failed open.
    if (!file)
        return gxv::Status::failure(name + ": " + std::strerror(errno));
    uint8_t head[8] = {};
    // Eight bytes cover the longest signature; a shorter file is still detected on what was read.
    const size_t got = std::fread(head, 1, sizeof head, file.get());
    if (got == 0)
        return gxv::Status::failure(name + ": the file is empty");
    // Rewound so the decoder reads from byte 0.
    std::rewind(file.get());
    ReadBitmap bitmap = readAs(detectFormat(head, got), file.get(), limits);
    if (!bitmap)
        return bitmap.status().prefixed(name + ": ");
    return bitmap;
}

ReadBitmap ABitmapFileReader::readMemory(const void* data, size_t size, const ABitmapReadLimits& limits,
                                         Format format)
{
    if (!data || size == 0)
        return gxv::Status::failure("the picture is empty");
    // A format the caller names is used as it stands, without looking at the bytes.
    if (format == Format::Unknown)
        format = detectFormat(data, size);
    // A read-only stream over the caller's bytes lets every decoder share its file path.
    FilePtr file(fmemopen(const_cast<void*>(data), size, "rb"));
    if (!file)
        return gxv::Status::failure(std::strerror(errno));
    return readAs(format, file.get(), limits);
}

namespace {

// "name[N]" with N a page number from 1: false for any other name.
bool splitPage(const std::string& name, std::string& file, int& page)
{
    // "a[1]" is the shortest name with a page.
    if (name.size() < 4 || name.back() != ']')
        return false;
    const size_t open = name.rfind('[');
    // Rejects "[1]" (no file name) and "a[]" (no digits), and allows at most 6 digits, so number
    // cannot overflow: "a[123456]" passes, "a[1234567]" does not.
    if (open == std::string::npos || open == 0 || open + 2 > name.size() - 1 || name.size() - open > 8)
        return false;
    int number = 0;
    for (size_t i = open + 1; i + 1 < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9')
            return false;
        number = number * 10 + (name[i] - '0');
    }
    // "[0]" and "[00]" are not pages.
    if (number < 1)
        return false;
    file = name.substr(0, open);
    page = number;
    return true;
}

// The page of the name, 0 for a name that reads a whole file; file then names the file.
int pageOf(const std::string& name, std::string& file)
{
    int page = 0;
    // A page only when the bare file exists and the full name does not, so an existing file
    // literally named "scan[2]" is read whole.
    if (splitPage(name, file, page) && AFilePath(file.c_str()).exists() && !AFilePath(name.c_str()).exists())
        return page;
    file = name;
    return 0;
}

}  // namespace

std::string pictureFileOf(const std::string& name)
{
    std::string file;
    pageOf(name, file);
    return file;
}

gxv::Expected<std::unique_ptr<ABitmap>> readBitmapFile(const AFilePath& path)
{
    ABitmapReadLimits limits;
    std::string file;
    limits.page = pageOf(path.str(), file);
    auto bitmap = ABitmapFileReader::read(AFilePath(file.c_str()), limits);
    // A multi-page file read without a page gets a message that says how to name a page, e.g. "...
    // as scan.tif[1] and so on"; this depends on the reader's wording "choose one of pages".
    if (!bitmap && limits.page == 0 && bitmap.reason().find("choose one of pages") != std::string::npos)
        return bitmap.status().reworded(bitmap.reason() + " as " + path.str() + "[1] and so on");
    return bitmap;
}

// --- Canvas -------------------------------------------------------------------------------------

ABitmapFileReader::Canvas::Canvas(const ABitmapReadLimits& limits) : m_limits(limits) {}

ABitmapFileReader::Canvas::~Canvas() = default;

gxv::Status ABitmapFileReader::Canvas::checkSize(long long width, long long height, int bytesPerPixel) const
{
    if (width <= 0 || height <= 0)
        return gxv::Status::failure("the picture has no pixels");
    const std::string size = std::to_string(width) + " x " + std::to_string(height);
    if (width > m_limits.maxSide || height > m_limits.maxSide)
        return gxv::Status::failure("the picture is " + size + " pixels; pictures are read up to " +
                                    std::to_string(m_limits.maxSide) + " pixels a side");
    // 64-bit product: 20000 x 20000 x 3 is 1.2e9 bytes, well past 32 bits; the limit is shown in
    // whole MiB, rounded down.
    const uint64_t bytes = uint64_t(width) * uint64_t(height) * uint64_t(bytesPerPixel);
    if (bytes > m_limits.maxBytes)
        return gxv::Status::failure("the picture is " + size + " pixels, more than the " +
                                    std::to_string(m_limits.maxBytes >> 20) + " MiB a picture may take");
    return gxv::Status::ok();
}

gxv::Status ABitmapFileReader::Canvas::beginLevels(long long width, long long height, double dpiX,
                                                   double dpiY)
{
    // Must be set before begin sizes the picture: level pictures are 16-bit grey, 2 bytes a pixel,
    // and never have a mask.
    m_levels = true;
    return begin(width, height, dpiX, dpiY, false);
}

gxv::Status ABitmapFileReader::Canvas::begin(long long width, long long height, double dpiX, double dpiY,
                                             bool withMask)
{
    // Bytes per pixel: 2 for levels, 4 for RGB with a mask, 3 for plain RGB.
    if (gxv::Status fits = checkSize(width, height, m_levels ? 2 : withMask ? 4 : 3); !fits)
        return fits;
    m_width = int(width);
    m_height = int(height);
    m_dpiX = usableDpi(dpiX);
    m_dpiY = usableDpi(dpiY);
    m_withMask = withMask;
    // A streamed picture takes no memory for its pixels unless it must be kept whole after all.
    return m_limits.rows ? gxv::Status::ok() : allocate();
}

gxv::Status ABitmapFileReader::Canvas::allocate()
{
    const std::string size = std::to_string(m_width) + " x " + std::to_string(m_height);
    // An alpha picture becomes an ATransparentBitmap that takes ownership of a separate 8-bit mask
    // bitmap; if the mask cannot be made, the colour bitmap is freed on return.
    std::unique_ptr<ABitmap> bitmap(m_withMask ? new ATransparentBitmap() : new ABitmap());
    if (!bitmap->createBitmap(m_width, m_height, m_dpiX, m_dpiY, m_levels ? 16 : 24, 1,
                              m_levels ? BI_GREY : BI_COLOR, 0, nullptr))
        return gxv::Status::failure("not enough memory for a picture of " + size + " pixels");
    if (m_withMask) {
        auto mask = std::make_unique<ABitmap>();
        if (!mask->createBitmap(m_width, m_height, m_dpiX, m_dpiY, 8, 1, BI_MASK, 0, nullptr))
            return gxv::Status::failure("not enough memory for a picture of " + size + " pixels");
        m_maskRaster = mask->getFinalHTOBmp();
        static_cast<ATransparentBitmap*>(bitmap.get())->setMaskBitmap(mask.release());
    }
    // Both raster pointers point into m_bitmap and stay usable only while m_bitmap is held; take
    // clears them.
    m_rgbRaster = bitmap->getFinalHTOBmp();
    m_bitmap = std::move(bitmap);
    return gxv::Status::ok();
}

void ABitmapFileReader::Canvas::decideStreaming()
{
    // Decided once, at the first row request, when the orientation and keep-whole flag are known.
    m_decided = true;
    // Only an upright picture not kept whole streams; start tells the sink the size, resolution
    // and bytes per pixel.
    if (!m_keepWhole && ABitmapOrientation(m_orientation).isUpright()) {
        m_limits.rows->start(m_width, m_height, m_dpiX, m_dpiY, m_levels ? 2 : 3);
        return;
    }
    // Turned or in passes: the rows are kept and the picture handed over whole at its end.
    m_whole = true;
    // If the fallback allocation fails, the sink is told and the canvas marked broken; the
    // decoder's remaining rows go to scratch.
    if (const gxv::Status allocated = allocate(); !allocated) {
        m_limits.rows->fail(allocated.reason());
        m_broken = true;
    }
}

void ABitmapFileReader::Canvas::finishStreamedRow()
{
    // Nothing to finish before any row has been handed out or after a failure.
    if (m_streamedRow < 0 || m_broken)
        return;
    // Streamed rows are converted just before the sink gets them; level rows are not converted
    // here.
    if (m_toSrgb && !m_levels)
        toSrgb(m_streamedBuffer);
    m_limits.rows->rowDone(m_streamedRow);
}

uint8_t* ABitmapFileReader::Canvas::rowFor(int y)
{
    if (m_limits.rows && !m_decided)
        decideStreaming();
    // One scratch row serves every y, so the decoder can finish writing while its output is
    // discarded.
    if (m_broken) {
        m_scratch.resize(size_t(m_width) * (m_levels ? 2 : 3));
        return m_scratch.data();
    }
    // Unstreamed pictures and turned ones are written straight into the raster.
    if (!m_limits.rows || m_whole)
        return m_rgbRaster->row(y);
    // A repeated request returns the same buffer; moving on finishes the row before. Rows must
    // come 0, 1, 2 and so on: a skip or a step back fails the sink once, and the recursive call
    // then returns scratch.
    if (y != m_streamedRow) {
        finishStreamedRow();
        if (y != m_streamedRow + 1) {
            m_limits.rows->fail("the picture's rows did not come in order");
            m_broken = true;
            return rowFor(y);
        }
        m_streamedRow = y;
        m_streamedBuffer = m_limits.rows->rowToFill(y);
    }
    return m_streamedBuffer;
}

uint8_t* ABitmapFileReader::Canvas::rgbRow(int y)
{
    return rowFor(y);
}

uint16_t* ABitmapFileReader::Canvas::levelRow(int y)
{
    // Level rows hold 16-bit samples in the same buffer that rowFor hands out.
    return reinterpret_cast<uint16_t*>(rowFor(y));
}

uint8_t* ABitmapFileReader::Canvas::maskRow(int y)
{
    if (m_maskRaster)
        return m_maskRaster->row(y);
    // A streamed picture hands on its colour only.
    m_scratchMask.resize(m_withMask ? size_t(m_width) : 0);
    return m_withMask ? m_scratchMask.data() : nullptr;
}

// Returns false for an unreadable profile, one neither RGB nor grey, or a failed transform; in
// those cases no new transform is stored.
bool ABitmapFileReader::Canvas::setColourProfile(const void* icc, size_t size)
{
    auto profile = ColorProfile::fromMemory(icc, size);
    if (!profile)
        return false;
    const ColorProfile::Space space = (*profile)->space();
    if (space != ColorProfile::Space::Rgb && space != ColorProfile::Space::Gray)
        return false;
    // Grey rows still carry three equal samples; toSrgb then converts them through a 256-entry
    // table.
    m_fromGrey = space == ColorProfile::Space::Gray;
    auto srgb = ColorProfile::srgb();
    auto transform = ColorTransform::create(
        **profile, m_fromGrey ? ColorTransform::Layout::Gray : ColorTransform::Layout::Rgb, *srgb,
        ColorTransform::Layout::Rgb, ColorTransform::Intent::Perceptual);
    if (!transform)
        return false;
    m_toSrgb = std::move(*transform);
    return true;
}

bool ABitmapFileReader::Canvas::setWideColourProfile(const void* icc, size_t size, bool grey)
{
    auto profile = ColorProfile::fromMemory(icc, size);
    // The profile's space must match the grey flag.
    if (!profile || (*profile)->space() != (grey ? ColorProfile::Space::Gray : ColorProfile::Space::Rgb))
        return false;
    auto srgb = ColorProfile::srgb();
    auto transform = ColorTransform::create(
        **profile, grey ? ColorTransform::Layout::Gray16 : ColorTransform::Layout::Rgb16, *srgb,
        ColorTransform::Layout::Rgb, ColorTransform::Intent::Perceptual);
    if (transform)
        m_wide = std::move(*transform);
    if (m_wide && grey) {
        // Each of the 65536 levels once, as the 8-bit grey's 256: fewer conversions than the
        // pixels of all but the smallest pictures.
        std::vector<uint16_t> levels(65536);
        for (size_t level = 0; level < levels.size(); ++level)
            levels[level] = uint16_t(level);
        m_wideGrey.resize(levels.size() * 3);
        // 16-bit grey levels in, 8-bit RGB out: a table of 65536 * 3 bytes.
        m_wide->convert(reinterpret_cast<const uint8_t*>(levels.data()), m_wideGrey.data(), levels.size());
    }
    return m_wide != nullptr;
}

void ABitmapFileReader::Canvas::putWideRow(int y, const uint16_t* samples)
{
    // The grey table exists only for a grey wide profile, so its presence marks the picture as
    // grey.
    const bool grey = !m_wideGrey.empty();
    const size_t colours = grey ? 1 : 3;
    const size_t width = size_t(m_width);
    const uint16_t* colour = samples;
    if (uint8_t* mask = maskRow(y)) {
        m_wideColour.resize(width * colours);
        // Alpha follows the colour samples, so each pixel takes colours + 1 samples. Alpha is
        // scaled to 8 bits with rounding: 65535 gives 255, 32768 gives 128, 0 gives 0.
        for (size_t x = 0; x < width; ++x, samples += colours + 1) {
            std::copy_n(samples, colours, m_wideColour.data() + x * colours);
            mask[x] = uint8_t((uint32_t(samples[colours]) * 255 + 32767) / 65535);
        }
        // The colour samples are packed without alpha so the transform sees plain colour pixels.
        colour = m_wideColour.data();
    }
    uint8_t* out = rgbRow(y);
    if (!grey) {
        m_wide->convert(reinterpret_cast<const uint8_t*>(colour), out, width);
        return;
    }
    for (size_t x = 0; x < width; ++x)
        std::memcpy(out + x * 3, m_wideGrey.data() + size_t(colour[x]) * 3, 3);
}

void ABitmapFileReader::Canvas::toSrgb(uint8_t* row)
{
    if (!m_fromGrey) {
        // RGB rows are converted in place.
        m_toSrgb->convert(row, row, size_t(m_width));
        return;
    }
    // A grey picture has only 256 levels: each is converted once, and the rows, grey in all three
    // samples, take their colour from that table.
    if (m_greyColours.empty()) {
        uint8_t levels[256];
        for (int level = 0; level < 256; ++level)
            levels[level] = uint8_t(level);
        m_greyColours.resize(256 * 3);
        m_toSrgb->convert(levels, m_greyColours.data(), 256);
    }
    for (int x = 0; x < m_width; ++x, row += 3)
        std::memcpy(row, m_greyColours.data() + size_t(row[0]) * 3, 3);
}

std::unique_ptr<ABitmap> ABitmapFileReader::Canvas::take()
{
    // Streamed: the last row goes to the sink and nothing is returned, since the sink has the
    // picture.
    if (m_limits.rows && !m_whole) {
        finishStreamedRow();
        return nullptr;
    }
    // Kept whole: all rows are converted here, after decoding, and only RGB rows.
    for (int y = 0; m_toSrgb && m_rgbRaster && !m_levels && y < m_height; ++y)
        toSrgb(m_rgbRaster->row(y));
    const ABitmapOrientation orientation(m_orientation);
    // The orientation is applied after colour conversion, to the finished pixels.
    if (m_bitmap && !orientation.isUpright())
        m_bitmap = upright(orientation);
    // The rasters belong to the bitmap being handed over, so they are cleared.
    m_rgbRaster = nullptr;
    m_maskRaster = nullptr;
    return std::move(m_bitmap);
}

std::unique_ptr<ABitmap> ABitmapFileReader::Canvas::upright(const ABitmapOrientation& orientation)
{
    // A turn that swaps the sides also swaps the size and the two resolutions.
    const bool swap = orientation.swapsSides();
    const int width = swap ? m_height : m_width;
    const int height = swap ? m_width : m_height;
    const double dpiX = swap ? m_bitmap->getYDPI() : m_bitmap->getXDPI();
    const double dpiY = swap ? m_bitmap->getXDPI() : m_bitmap->getYDPI();
    const bool withMask = m_maskRaster != nullptr;
    std::unique_ptr<ABitmap> bitmap(withMask ? new ATransparentBitmap() : new ABitmap());
    const int bpp = m_rgbRaster->bytesPerPixel();
    if (!bitmap->createBitmap(width, height, dpiX, dpiY, bpp * 8, 1, m_levels ? BI_GREY : BI_COLOR, 0,
                              nullptr))
        throw std::bad_alloc();
    HTOBitmap* rgb = bitmap->getFinalHTOBmp();
    HTOBitmap* mask = nullptr;
    if (withMask) {
        auto maskBitmap = std::make_unique<ABitmap>();
        if (!maskBitmap->createBitmap(width, height, dpiX, dpiY, 8, 1, BI_MASK, 0, nullptr))
            throw std::bad_alloc();
        mask = maskBitmap->getFinalHTOBmp();
        static_cast<ATransparentBitmap*>(bitmap.get())->setMaskBitmap(maskBitmap.release());
    }
    // Every source pixel is copied once to the place the orientation gives it, bpp bytes at a time
    // (2 for levels, 3 for colour), with its mask byte alongside.
    for (int y = 0; y < m_height; ++y) {
        const uint8_t* from = m_rgbRaster->row(y);
        const uint8_t* cover = withMask ? m_maskRaster->row(y) : nullptr;
        for (int x = 0; x < m_width; ++x) {
            int ux = 0, uy = 0;
            orientation.place(x, y, m_width, m_height, ux, uy);
            std::memcpy(rgb->row(uy) + size_t(ux) * bpp, from + size_t(x) * bpp, size_t(bpp));
            if (mask)
                mask->row(uy)[ux] = cover[x];
        }
    }
    return bitmap;
}
