#include "host/formats/ABitmapPngReader.h"

#include "host/model/ABitmap.h"

#include "host/formats/ABitmapOrientation.h"
#include "host/formats/PngHandle.h"

#include <png.h>

#include <cmath>
#include <csetjmp>
#include <vector>

namespace {

constexpr double kMetresPerInch = 0.0254;

// libpng's own stdio reader says only "Read Error"; a short file is the usual cause, and
// saying so helps the user.
void readFromFile(png_structp png, png_bytep data, size_t length)
{
    auto* file = static_cast<FILE*>(png_get_io_ptr(png));
    if (std::fread(data, 1, length, file) == length)
        return;
    png_error(png,
              std::ferror(file) ? "the file could not be read" : "the file ends before the picture does");
}

// Whole pixels per metre cannot hold most resolutions in dots per inch exactly: 150 dpi is
// stored as 5906, which reads as 150.012. A value within half a step of a whole number of
// dots per inch is taken to be that number.
double inchesFromMetres(png_uint_32 perMetre)
{
    const double dpi = perMetre * kMetresPerInch;
    const double whole = std::round(dpi);
    return std::abs(dpi - whole) <= kMetresPerInch / 2 ? whole : dpi;
}

// The resolution recorded in pHYs, when it is in pixels per metre; 0 otherwise.
void readResolution(png_structp png, png_infop info, double& dpiX, double& dpiY)
{
    png_uint_32 x = 0, y = 0;
    int unit = PNG_RESOLUTION_UNKNOWN;
    if (png_get_pHYs(png, info, &x, &y, &unit) && unit == PNG_RESOLUTION_METER) {
        dpiX = inchesFromMetres(x);
        dpiY = inchesFromMetres(y);
    }
}

// Every picture is asked of libpng as 8-bit RGB, with a fourth alpha sample when it has any
// transparency.
void requestRgb8(png_structp png, png_infop info)
{
    const int colorType = png_get_color_type(png, info);
    const int bitDepth = png_get_bit_depth(png, info);
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(png);
    if (bitDepth == 16)
        png_set_scale_16(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
}

bool embeddedProfile(png_structp png, png_infop info, png_bytep& profile, png_uint_32& size)
{
    png_charp name = nullptr;
    int compression = 0;
    return png_get_iCCP(png, info, &name, &compression, &profile, &size) && profile && size > 0;
}

// A 16-bit picture in a profile of its own is asked of libpng at 16 bits, in the machine's byte
// order, with its grey kept grey: the canvas converts it from there. False for any other
// picture, which is asked for as 8-bit RGB.
bool requestWide(png_structp png, png_infop info, ABitmapFileReader::Canvas& canvas, bool& grey)
{
    png_bytep profile = nullptr;
    png_uint_32 size = 0;
    const int colorType = png_get_color_type(png, info);
    grey = colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA;
    if (png_get_bit_depth(png, info) != 16 || !embeddedProfile(png, info, profile, size) ||
        !canvas.setWideColourProfile(profile, size, grey))
        return false;
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(png);
    const uint16_t one = 1;
    if (*reinterpret_cast<const uint8_t*>(&one) == 1)
        png_set_swap(png);
    return true;
}

// A 16-bit grey picture without transparency or a profile, when the canvas keeps grey levels
// (a depth map): its samples are asked for as they are, in the machine's byte order.
bool requestLevels(png_structp png, png_infop info, const ABitmapFileReader::Canvas& canvas)
{
    png_bytep profile = nullptr;
    png_uint_32 size = 0;
    if (!canvas.keepsGreyLevels() || png_get_bit_depth(png, info) != 16 ||
        png_get_color_type(png, info) != PNG_COLOR_TYPE_GRAY || png_get_valid(png, info, PNG_INFO_tRNS) ||
        embeddedProfile(png, info, profile, size))
        return false;
    const uint16_t one = 1;
    if (*reinterpret_cast<const uint8_t*>(&one) == 1)
        png_set_swap(png);
    return true;
}

// What the file says about its pixels besides their values: which way up they are (an eXIf
// chunk before the image data) and, for 8-bit samples, the ICC profile they are in (iCCP).
void readColourAndOrientation(png_structp png, png_infop info, ABitmapFileReader::Canvas& canvas)
{
    png_bytep profile = nullptr;
    png_uint_32 profileSize = 0;
    if (!canvas.takesWideRows() && embeddedProfile(png, info, profile, profileSize))
        canvas.setColourProfile(profile, profileSize);
#ifdef PNG_eXIf_SUPPORTED
    png_bytep exif = nullptr;
    png_uint_32 exifSize = 0;
    if (png_get_eXIf_1(png, info, &exifSize, &exif) && exif && exifSize > 0) {
        // The chunk holds the TIFF structure alone; the EXIF reader expects JPEG's header.
        std::vector<uint8_t> block = {'E', 'x', 'i', 'f', 0, 0};
        block.insert(block.end(), exif, exif + exifSize);
        canvas.setOrientation(ABitmapOrientation::fromExif(block.data(), block.size()).value());
    }
#endif
}

void splitAlpha(const uint8_t* rgba, int width, uint8_t* rgb, uint8_t* mask)
{
    for (int x = 0; x < width; ++x, rgba += 4, rgb += 3) {
        rgb[0] = rgba[0];
        rgb[1] = rgba[1];
        rgb[2] = rgba[2];
        mask[x] = rgba[3];
    }
}

// Rows of 16-bit samples, through the canvas's conversion; interlaced passes build whole rows
// up in `rows` first.
void readWideRows(png_structp png, int passes, int channels, ABitmapFileReader::Canvas& canvas,
                  std::vector<uint16_t>& rows)
{
    const size_t rowSamples = size_t(canvas.width()) * size_t(channels);
    const int h = canvas.height();
    rows.resize(passes == 1 ? rowSamples : rowSamples * size_t(h));
    for (int pass = 0; pass < passes; ++pass)
        for (int y = 0; y < h; ++y) {
            uint16_t* row = rows.data() + (passes == 1 ? 0 : size_t(y) * rowSamples);
            png_read_row(png, reinterpret_cast<png_bytep>(row), nullptr);
            if (passes == 1)
                canvas.putWideRow(y, row);
        }
    for (int y = 0; passes > 1 && y < h; ++y)
        canvas.putWideRow(y, rows.data() + size_t(y) * rowSamples);
}

// Rows of 8-bit levels (a depth map's grey); interlaced passes build each row up in place, so
// the bitmap's rows are the buffer.
void readLevelRows(png_structp png, int passes, ABitmapFileReader::Canvas& canvas)
{
    for (int pass = 0; pass < passes; ++pass)
        for (int y = 0; y < canvas.height(); ++y)
            png_read_row(png, reinterpret_cast<png_bytep>(canvas.levelRow(y)), nullptr);
}

// Rows of 8-bit RGB, with any alpha split off into the mask.
void readRgbRows(png_structp png, int passes, ABitmapFileReader::Canvas& canvas,
                 std::vector<uint8_t>& scratch)
{
    const int w = canvas.width();
    const int h = canvas.height();
    if (!canvas.hasMask()) {
        // Interlaced passes build each row up in place, so the bitmap's rows are the buffer.
        for (int pass = 0; pass < passes; ++pass)
            for (int y = 0; y < h; ++y)
                png_read_row(png, canvas.rgbRow(y), nullptr);
    } else if (passes == 1) {
        scratch.resize(size_t(w) * 4);
        for (int y = 0; y < h; ++y) {
            png_read_row(png, scratch.data(), nullptr);
            splitAlpha(scratch.data(), w, canvas.rgbRow(y), canvas.maskRow(y));
        }
    } else {
        // Interlaced with alpha: the passes need whole RGBA rows to build on.
        scratch.resize(size_t(w) * 4 * size_t(h));
        for (int pass = 0; pass < passes; ++pass)
            for (int y = 0; y < h; ++y)
                png_read_row(png, scratch.data() + size_t(y) * w * 4, nullptr);
        for (int y = 0; y < h; ++y)
            splitAlpha(scratch.data() + size_t(y) * w * 4, w, canvas.rgbRow(y), canvas.maskRow(y));
    }
}

// Every libpng call that may fail runs here, after the setjmp. The objects it fills belong to
// the caller, so the jump back from an error skips no destructor; nothing with a destructor
// lives in this frame across a libpng call after the setjmp, nor in the frames of the row
// readers it calls. A jump back fails with libpng's own words (handle.failure()).
gxv::Status decode(PngHandle& handle, FILE* file, ABitmapFileReader::Canvas& canvas,
                   std::vector<uint8_t>& scratch, std::vector<uint16_t>& wideRows)
{
    png_structp png = handle.png();
    png_infop info = handle.info();
    if (setjmp(png_jmpbuf(png)))
        return gxv::Status::failure(handle.failure());
    png_set_read_fn(png, file, readFromFile);
    png_read_info(png, info);

    double dpiX = 0, dpiY = 0;
    readResolution(png, info, dpiX, dpiY);
    bool grey = false;
    const bool levels = requestLevels(png, info, canvas);
    const bool wide = !levels && requestWide(png, info, canvas, grey);
    if (!wide && !levels)
        requestRgb8(png, info);
    const int passes = png_set_interlace_handling(png);
    if (passes > 1)
        canvas.keepWhole();
    png_read_update_info(png, info);

    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    const int channels = png_get_channels(png, info);
    const int colours = (wide && grey) || levels ? 1 : 3;
    if (channels != colours && (levels || channels != colours + 1))
        return gxv::Status::failure("unexpected PNG sample layout");
    if (gxv::Status begun = levels ? canvas.beginLevels(width, height, dpiX, dpiY)
                                   : canvas.begin(width, height, dpiX, dpiY, channels == colours + 1);
        !begun)
        return begun;
    readColourAndOrientation(png, info, canvas);
    if (levels)
        readLevelRows(png, passes, canvas);
    else if (wide)
        readWideRows(png, passes, channels, canvas, wideRows);
    else
        readRgbRows(png, passes, canvas, scratch);
    png_read_end(png, nullptr);
    return gxv::Status::ok();
}

}  // namespace

gxv::Expected<std::unique_ptr<ABitmap>> ABitmapPngReader::read(FILE* file, const ABitmapReadLimits& limits)
{
    PngHandle handle(PngHandle::Direction::Read);
    if (!handle.isValid())
        return gxv::Status::failure("not enough memory to read the PNG picture");
    ABitmapFileReader::Canvas canvas(limits);
    std::vector<uint8_t> scratch;
    std::vector<uint16_t> wideRows;
    if (const gxv::Status decoded = decode(handle, file, canvas, scratch, wideRows); !decoded)
        return gxv::Status::failure(decoded.reason().empty() ? "the PNG picture could not be read"
                                                             : "PNG: " + decoded.reason());
    // libpng read on past it; the picture is not the one that was stored.
    if (!handle.damage().empty())
        return gxv::Status::failure("PNG: the picture data is damaged (" + handle.damage() + ")");
    return canvas.take();
}
