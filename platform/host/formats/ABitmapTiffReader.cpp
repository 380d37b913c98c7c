#include "host/formats/ABitmapTiffReader.h"

#include "host/model/ABitmap.h"

#include "host/formats/TiffStoredRows.h"

#include "color/ColorProfile.h"
#include "color/ColorTransform.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr double kCentimetresPerInch = 2.54;
// Directories looked through for pages; a file claiming more is refused as hostile.
constexpr size_t kMaxPages = 10000;
// Largest single allocation libtiff may make for one strip or tile of a hostile file, and the
// largest band of RGBA rows decoded at once.
constexpr tmsize_t kMaxTiffAlloc = tmsize_t(256) << 20;
constexpr size_t kMaxBandBytes = size_t(64) << 20;

// --- libtiff over a stdio stream -----------------------------------------------------------

FILE* fileOf(thandle_t handle)
{
    return static_cast<FILE*>(handle);
}

tmsize_t readProc(thandle_t handle, void* buffer, tmsize_t size)
{
    return tmsize_t(std::fread(buffer, 1, size_t(size), fileOf(handle)));
}

tmsize_t writeProc(thandle_t, void*, tmsize_t)
{
    return -1;
}

toff_t seekProc(thandle_t handle, toff_t offset, int whence)
{
    if (fseeko(fileOf(handle), off_t(offset), whence) != 0)
        return toff_t(-1);
    return toff_t(ftello(fileOf(handle)));
}

int closeProc(thandle_t)
{
    return 0;
}

toff_t sizeProc(thandle_t handle)
{
    FILE* file = fileOf(handle);
    const off_t here = ftello(file);
    fseeko(file, 0, SEEK_END);
    const off_t end = ftello(file);
    fseeko(file, here, SEEK_SET);
    return toff_t(end < 0 ? 0 : end);
}

int mapProc(thandle_t, void**, toff_t*)
{
    return 0;
}
void unmapProc(thandle_t, void*, toff_t) {}

// What libtiff says while a picture is read. The first error it reports is the one that
// explains the failure.
//
// What libtiff warns of. Warnings while the directories are read are about tags (unknown
// tags, tags out of order, a missing tag given its default) and leave the pixels as stored.
// Once the pixels are decoded, a warning means the decoder went on past damaged data and
// guessed (JPEG strips with corrupt data, fax lines cut short), except for the few listed
// here, which the decoders give for pictures that come out whole.
struct TiffMessages {
    std::string error;  // libtiff's words for its first error
    bool decoding = false;
    std::string damage;  // the module and libtiff's words for the first damage
};

int onTiffError(TIFF*, void* user, const char*, const char* format, va_list args)
{
    auto* messages = static_cast<TiffMessages*>(user);
    if (messages && messages->error.empty()) {
        char text[512];
        std::vsnprintf(text, sizeof text, format, args);
        messages->error.assign(text);
    }
    return 1;
}

constexpr const char* kHarmlessWhileDecoding[] = {
    "not terminated with EOI code",   // LZW: every row was there
    "ubsampling",                     // old-style JPEG: the data's own subsampling is used
    "unknown JFIF revision",          // JPEG strips, as for JPEG files
    "Unknown Adobe color transform",  //
    "bad ICC marker",                 //
    // A strip without its end marker; one short of data for a row says so itself.
    "Premature end of JPEG file",
};

int onTiffWarning(TIFF*, void* user, const char* module, const char* format, va_list args)
{
    auto* warnings = static_cast<TiffMessages*>(user);
    if (!warnings || !warnings->decoding || !warnings->damage.empty())
        return 1;
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    for (const char* harmless : kHarmlessWhileDecoding)
        if (std::strstr(text, harmless))
            return 1;
    warnings->damage = std::string(module && *module ? module : "TIFF") + ": " + text;
    return 1;
}

struct TiffCloser {
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};
using TiffPtr = std::unique_ptr<TIFF, TiffCloser>;

TiffPtr openTiff(FILE* file, TiffMessages* messages)
{
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options)
        return nullptr;
    TIFFOpenOptionsSetErrorHandlerExtR(options, onTiffError, messages);
    TIFFOpenOptionsSetWarningHandlerExtR(options, onTiffWarning, messages);
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, kMaxTiffAlloc);
    TiffPtr tiff(TIFFClientOpenExt("picture", "rm", file, readProc, writeProc, seekProc, closeProc, sizeProc,
                                   mapProc, unmapProc, options));
    TIFFOpenOptionsFree(options);
    return tiff;
}

// --- Decoding ------------------------------------------------------------------------------

// Ends the RGBA read however the decode ends.
class RgbaImage {
public:
    RgbaImage() = default;
    ~RgbaImage()
    {
        if (m_begun)
            TIFFRGBAImageEnd(&m_image);
    }
    RgbaImage(const RgbaImage&) = delete;
    RgbaImage& operator=(const RgbaImage&) = delete;

    gxv::Status begin(TIFF* tiff)
    {
        char message[1024] = {};
        if (!TIFFRGBAImageOK(tiff, message) || !TIFFRGBAImageBegin(&m_image, tiff, 1, message))
            return gxv::Status::failure(message[0] ? message : "the TIFF picture's layout is not supported");
        m_begun = true;
        return gxv::Status::ok();
    }
    TIFFRGBAImage& get() { return m_image; }

private:
    TIFFRGBAImage m_image{};
    bool m_begun = false;
};

void readResolution(TIFF* tiff, double& dpiX, double& dpiY)
{
    float x = 0, y = 0;
    uint16_t unit = RESUNIT_INCH;
    if (!TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &x) || !TIFFGetField(tiff, TIFFTAG_YRESOLUTION, &y))
        return;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_RESOLUTIONUNIT, &unit);
    // Without a unit the values are only an aspect ratio: the default resolution applies.
    const double scale = unit == RESUNIT_INCH ? 1.0 : unit == RESUNIT_CENTIMETER ? kCentimetresPerInch : 0.0;
    dpiX = x * scale;
    dpiY = y * scale;
}

// Rows decoded per call: a whole strip or tile row when it fits the band budget, so a strip
// is not decoded again for each band it spans.
int bandRows(TIFF* tiff, int width, int height)
{
    uint32_t rows = 0;
    if (TIFFIsTiled(tiff))
        TIFFGetField(tiff, TIFFTAG_TILELENGTH, &rows);
    else
        TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &rows);
    const size_t rowBytes = size_t(width) * 4;
    const size_t budget = std::max<size_t>(1, kMaxBandBytes / rowBytes);
    size_t band = rows == 0 ? 64 : rows;
    band = std::min({band, budget, size_t(height)});
    return int(std::max<size_t>(band, 1));
}

// libtiff hands back associated colour whenever there is alpha; the mask carries the alpha,
// so the colour is divided back out.
uint8_t unassociate(uint32_t value, uint32_t alpha)
{
    if (alpha == 0)
        return 0;
    if (alpha == 255)
        return uint8_t(value);
    return uint8_t(std::min<uint32_t>(255, (value * 255 + alpha / 2) / alpha));
}

void storeRow(const uint32_t* abgr, int width, uint8_t* rgb, uint8_t* mask)
{
    for (int x = 0; x < width; ++x) {
        const uint32_t p = abgr[x];
        const uint32_t a = TIFFGetA(p);
        uint8_t* out = rgb + size_t(x) * 3;
        if (mask) {
            out[0] = unassociate(TIFFGetR(p), a);
            out[1] = unassociate(TIFFGetG(p), a);
            out[2] = unassociate(TIFFGetB(p), a);
            mask[x] = uint8_t(a);
        } else {
            out[0] = uint8_t(TIFFGetR(p));
            out[1] = uint8_t(TIFFGetG(p));
            out[2] = uint8_t(TIFFGetB(p));
        }
    }
}

// Goes to the page asked for (counted from 1; 0 when the file must hold one page). Reduced
// copies (thumbnails) beside a picture are not pages of their own.
gxv::Status choosePage(TIFF* tiff, int page, TiffMessages& messages)
{
    const std::string before = messages.error;
    std::vector<tdir_t> pages;
    do {
        uint32_t kind = 0;
        TIFFGetFieldDefaulted(tiff, TIFFTAG_SUBFILETYPE, &kind);
        if (!(kind & FILETYPE_REDUCEDIMAGE))
            pages.push_back(TIFFCurrentDirectory(tiff));
    } while (pages.size() <= kMaxPages && TIFFReadDirectory(tiff));
    // A damaged directory after the last good page ends the count, not the read.
    messages.error = before;
    const size_t count = pages.size();
    if (count > kMaxPages)
        return gxv::Status::failure("the TIFF file holds more pages than a picture may");
    if (page == 0 && count > 1)
        return gxv::Status::failure("the TIFF file holds " + std::to_string(count) +
                                    " pages; choose one of pages 1 to " + std::to_string(count));
    if (page < 0 || size_t(page) > count || count == 0) {
        const std::string pages = count == 0   ? std::string("no page but reduced copies")
                                  : count == 1 ? std::string("only page 1")
                                               : "pages 1 to " + std::to_string(count);
        return gxv::Status::failure("the TIFF file has no page " + std::to_string(page) + "; it holds " +
                                    pages);
    }
    if (!TIFFSetDirectory(tiff, pages[page == 0 ? 0 : size_t(page) - 1]))
        return gxv::Status::failure(messages.error.empty() ? "the TIFF page cannot be read" : messages.error);
    return gxv::Status::ok();
}

void readColourProfile(TIFF* tiff, ABitmapFileReader::Canvas& canvas)
{
    uint32_t size = 0;
    void* profile = nullptr;
    if (TIFFGetField(tiff, TIFFTAG_ICCPROFILE, &size, &profile) && profile && size > 0)
        canvas.setColourProfile(profile, size);
}

// Stored rows are read a row of tiles at a time: false when a row of tiles would pass the band
// budget.
bool fitsBand(TIFF* tiff, int width, int pixelBytes)
{
    uint32_t tileLength = 0;
    return !TIFFIsTiled(tiff) ||
           (TIFFGetField(tiff, TIFFTAG_TILELENGTH, &tileLength) && tileLength > 0 &&
            uint64_t(tileLength) * uint64_t(width) * uint64_t(pixelBytes) <= kMaxBandBytes &&
            TIFFTileSize64(tiff) <= uint64_t(kMaxTiffAlloc));
}

// The transform from the inks of an 8-bit CMYK picture (with at most one extra sample, in
// strips or tiles) to sRGB through the picture's own CMYK profile; null for any other picture.
// libtiff's RGBA reader turns inks into colour by a formula that knows no profile, far from
// what the press the file was made for prints.
std::unique_ptr<ColorTransform> inksToSrgb(TIFF* tiff, int width)
{
    uint16_t photometric = 0, samples = 0, bits = 0, planar = 0, inkset = 0;
    uint32_t size = 0;
    void* icc = nullptr;
    if (!TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric) || photometric != PHOTOMETRIC_SEPARATED ||
        !TIFFGetField(tiff, TIFFTAG_ICCPROFILE, &size, &icc) || !icc || size == 0)
        return nullptr;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_INKSET, &inkset);
    if ((samples != 4 && samples != 5) || bits != 8 || planar != PLANARCONFIG_CONTIG || inkset != INKSET_CMYK)
        return nullptr;
    // A row of tiles too large for the band budget goes the formula's way.
    if (!fitsBand(tiff, width, samples))
        return nullptr;
    auto profile = ColorProfile::fromMemory(icc, size);
    if (!profile || (*profile)->space() != ColorProfile::Space::Cmyk)
        return nullptr;
    auto srgb = ColorProfile::srgb();
    auto transform = ColorTransform::create(**profile, ColorTransform::Layout::Cmyk, *srgb,
                                            ColorTransform::Layout::Rgb, ColorTransform::Intent::Perceptual);
    return transform ? std::move(*transform) : nullptr;
}

// Pixels the decoder could not give; libtiff's own error says why when it gave one.
gxv::Status pixelsUnreadable(const TiffMessages& messages)
{
    return gxv::Status::failure(messages.error.empty() ? "the TIFF picture's pixels could not be read"
                                                       : messages.error);
}

// The inks as stored, a row at a time, through `inks` into the canvas; a fifth sample is the
// alpha libtiff found (associated alpha is divided back out of the inks first).
gxv::Status readInks(TIFF* tiff, const TIFFRGBAImage& rgba, const ColorTransform& inks,
                     ABitmapFileReader::Canvas& canvas, const TiffMessages& messages)
{
    uint16_t samples = 4;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    const size_t width = size_t(canvas.width());
    TiffStoredRows stored(tiff, canvas.width(), samples);
    std::vector<uint8_t> cmyk(width * 4);
    for (int y = 0; y < canvas.height(); ++y) {
        const uint8_t* row = stored.row(uint32_t(y));
        if (!row)
            return pixelsUnreadable(messages);
        if (samples == 4) {
            inks.convert(row, canvas.rgbRow(y), width);
            continue;
        }
        uint8_t* mask = canvas.maskRow(y);
        for (size_t x = 0; x < width; ++x) {
            const uint8_t* pixel = row + x * 5;
            const uint8_t alpha = pixel[4];
            for (size_t c = 0; c < 4; ++c)
                cmyk[x * 4 + c] =
                    rgba.alpha == EXTRASAMPLE_ASSOCALPHA ? unassociate(pixel[c], alpha) : pixel[c];
            if (mask)
                mask[x] = alpha;
        }
        inks.convert(cmyk.data(), canvas.rgbRow(y), width);
    }
    return gxv::Status::ok();
}

gxv::Status decodePixels(TIFF* tiff, TIFFRGBAImage& rgba, ABitmapFileReader::Canvas& canvas,
                         const TiffMessages& messages)
{
    if (auto inks = inksToSrgb(tiff, canvas.width()))
        return readInks(tiff, rgba, *inks, canvas, messages);

    const int w = canvas.width();
    const int h = canvas.height();
    const int band = bandRows(tiff, w, h);
    std::vector<uint32_t> pixels(size_t(w) * size_t(band));
    for (int top = 0; top < h; top += band) {
        const int rows = std::min(band, h - top);
        rgba.row_offset = top;
        rgba.col_offset = 0;
        if (!TIFFRGBAImageGet(&rgba, pixels.data(), uint32_t(w), uint32_t(rows)))
            return pixelsUnreadable(messages);
        for (int i = 0; i < rows; ++i)
            storeRow(pixels.data() + size_t(i) * w, w, canvas.rgbRow(top + i), canvas.maskRow(top + i));
    }
    return gxv::Status::ok();
}

// What the tags say of how the samples are stored.
struct StoredLayout {
    uint16_t photometric = 0, samples = 0, bits = 0, planar = 0, format = 0;
    bool hasPhotometric = false;
    uint32_t iccSize = 0;
    void* icc = nullptr;
    bool hasIcc = false;

    explicit StoredLayout(TIFF* tiff)
    {
        TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
        TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
        TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
        TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLEFORMAT, &format);
        hasPhotometric = TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric);
        hasIcc = TIFFGetField(tiff, TIFFTAG_ICCPROFILE, &iccSize, &icc) && icc && iccSize > 0;
    }
};

// The samples a pixel of a 16-bit grey or RGB picture in a profile of its own has, when they are
// contiguous with at most an alpha after the colour: the canvas then converts them from 16
// bits. 0 for any other picture, which libtiff's RGBA reader decodes at 8 bits.
int wideSamplesOf(TIFF* tiff, const TIFFRGBAImage& rgba, ABitmapFileReader::Canvas& canvas)
{
    const auto [photometric, samples, bits, planar, format, hasPhotometric, size, icc, hasIcc] =
        StoredLayout(tiff);
    if (bits != 16 || planar != PLANARCONFIG_CONTIG || format != SAMPLEFORMAT_UINT || !hasPhotometric ||
        (photometric != PHOTOMETRIC_MINISBLACK && photometric != PHOTOMETRIC_RGB) || !hasIcc)
        return 0;
    const bool grey = photometric == PHOTOMETRIC_MINISBLACK;
    if (samples != (grey ? 1 : 3) + (rgba.alpha ? 1 : 0) || !fitsBand(tiff, canvas.width(), samples * 2) ||
        !canvas.setWideColourProfile(icc, size, grey))
        return 0;
    return samples;
}

// Whether the picture is 16-bit grey levels without alpha or a profile, and the canvas keeps
// them so (a depth map): they are then read as stored.
bool isGreyLevels(TIFF* tiff, const TIFFRGBAImage& rgba, const ABitmapFileReader::Canvas& canvas, int width)
{
    const StoredLayout stored(tiff);
    return canvas.keepsGreyLevels() && stored.bits == 16 && stored.samples == 1 && !rgba.alpha &&
           stored.planar == PLANARCONFIG_CONTIG && stored.format == SAMPLEFORMAT_UINT &&
           stored.hasPhotometric && stored.photometric == PHOTOMETRIC_MINISBLACK && !stored.hasIcc &&
           fitsBand(tiff, width, 2);
}

gxv::Status readLevels(TIFF* tiff, ABitmapFileReader::Canvas& canvas, const TiffMessages& messages)
{
    TiffStoredRows stored(tiff, canvas.width(), 1, 2);
    for (int y = 0; y < canvas.height(); ++y) {
        const uint8_t* bytes = stored.row(uint32_t(y));
        if (!bytes)
            return pixelsUnreadable(messages);
        std::memcpy(canvas.levelRow(y), bytes, size_t(canvas.width()) * 2);
    }
    return gxv::Status::ok();
}

// The 16-bit samples as stored, a row at a time, through the canvas's conversion; associated
// alpha is divided back out of the colour first.
gxv::Status readWide(TIFF* tiff, const TIFFRGBAImage& rgba, int samples, ABitmapFileReader::Canvas& canvas,
                     const TiffMessages& messages)
{
    TiffStoredRows stored(tiff, canvas.width(), samples, 2);
    std::vector<uint16_t> row(size_t(canvas.width()) * size_t(samples));
    for (int y = 0; y < canvas.height(); ++y) {
        const uint8_t* bytes = stored.row(uint32_t(y));
        if (!bytes)
            return pixelsUnreadable(messages);
        std::memcpy(row.data(), bytes, row.size() * 2);
        for (size_t i = 0; rgba.alpha == EXTRASAMPLE_ASSOCALPHA && i < row.size(); i += size_t(samples)) {
            const uint32_t alpha = row[i + size_t(samples) - 1];
            for (size_t c = 0; c + 1 < size_t(samples); ++c)
                row[i + c] =
                    alpha ? uint16_t(std::min<uint32_t>(65535, (row[i + c] * 65535u + alpha / 2) / alpha))
                          : 0;
        }
        canvas.putWideRow(y, row.data());
    }
    return gxv::Status::ok();
}

gxv::Status decode(TIFF* tiff, int page, ABitmapFileReader::Canvas& canvas, TiffMessages& messages)
{
    if (gxv::Status chosen = choosePage(tiff, page, messages); !chosen)
        return chosen;
    uint32_t width = 0, height = 0;
    if (!TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height))
        return gxv::Status::failure("the TIFF picture has no size");
    double dpiX = 0, dpiY = 0;
    readResolution(tiff, dpiX, dpiY);
    RgbaImage image;
    if (gxv::Status begun = image.begin(tiff); !begun)
        return begun;
    TIFFRGBAImage& rgba = image.get();
    // The size is checked from the tags before the RGBA reader or the bitmap takes any memory.
    const bool levels = isGreyLevels(tiff, rgba, canvas, int(std::min<uint32_t>(width, INT32_MAX)));
    if (gxv::Status begun = levels ? canvas.beginLevels(width, height, dpiX, dpiY)
                                   : canvas.begin(width, height, dpiX, dpiY, rgba.alpha != 0);
        !begun)
        return begun;

    // Rows are asked for as the file stores them; the canvas turns the picture upright.
    const int orientation = rgba.orientation >= ORIENTATION_TOPLEFT && rgba.orientation <= ORIENTATION_LEFTBOT
                                ? rgba.orientation
                                : ORIENTATION_TOPLEFT;
    rgba.req_orientation = uint16_t(orientation);
    canvas.setOrientation(orientation);
    const int wideSamples = levels ? 0 : wideSamplesOf(tiff, rgba, canvas);
    if (!wideSamples && !levels)
        readColourProfile(tiff, canvas);
    messages.decoding = true;
    if (gxv::Status decoded = levels        ? readLevels(tiff, canvas, messages)
                              : wideSamples ? readWide(tiff, rgba, wideSamples, canvas, messages)
                                            : decodePixels(tiff, rgba, canvas, messages);
        !decoded)
        return decoded;
    if (!messages.damage.empty())
        return gxv::Status::failure("the picture data is damaged (" + messages.damage + ")");
    return gxv::Status::ok();
}

}  // namespace

gxv::Expected<std::unique_ptr<ABitmap>> ABitmapTiffReader::read(FILE* file, const ABitmapReadLimits& limits)
{
    ABitmapFileReader::Canvas canvas(limits);
    {
        TiffMessages messages;
        TiffPtr tiff = openTiff(file, &messages);
        const gxv::Status decoded =
            tiff ? decode(tiff.get(), limits.page, canvas, messages) : gxv::Status::failure(messages.error);
        if (!decoded)
            return gxv::Status::failure(decoded.reason().empty() ? "the TIFF picture could not be read"
                                                                 : "TIFF: " + decoded.reason());
    }
    return canvas.take();
}
