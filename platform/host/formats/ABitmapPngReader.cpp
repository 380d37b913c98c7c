#include "host/formats/ABitmapPngReader.h"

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

// What the file says about its pixels besides their values: which way up they are (an eXIf
// chunk before the image data) and the ICC profile they are in (iCCP).
void readColourAndOrientation(png_structp png, png_infop info, ABitmapFileReader::Canvas& canvas)
{
    png_charp name = nullptr;
    int compression = 0;
    png_bytep profile = nullptr;
    png_uint_32 profileSize = 0;
    if (png_get_iCCP(png, info, &name, &compression, &profile, &profileSize) && profile)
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

// Every libpng call that may fail runs here, after the setjmp. The objects it fills belong to
// the caller, so the jump back from an error skips no destructor; nothing with a destructor
// is made in this frame after the setjmp.
bool decode(png_structp png, png_infop info, FILE* file, ABitmapFileReader::Canvas& canvas,
            std::vector<uint8_t>& scratch, std::string& reason)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_read_fn(png, file, readFromFile);
    png_read_info(png, info);

    double dpiX = 0, dpiY = 0;
    readResolution(png, info, dpiX, dpiY);
    requestRgb8(png, info);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);

    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    const int channels = png_get_channels(png, info);
    if (channels != 3 && channels != 4) {
        reason = "unexpected PNG sample layout";
        return false;
    }
    if (!canvas.begin(width, height, dpiX, dpiY, channels == 4, reason))
        return false;
    readColourAndOrientation(png, info, canvas);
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
    png_read_end(png, nullptr);
    return true;
}

}  // namespace

ABitmap* ABitmapPngReader::read(FILE* file, const ABitmapReadLimits& limits, std::string& error)
{
    std::string reason;
    PngHandle handle(PngHandle::Direction::Read, &reason);
    if (!handle.isValid()) {
        error = "not enough memory to read the PNG picture";
        return nullptr;
    }
    ABitmapFileReader::Canvas canvas(limits);
    std::vector<uint8_t> scratch;
    if (!decode(handle.png(), handle.info(), file, canvas, scratch, reason)) {
        error = reason.empty() ? "the PNG picture could not be read" : "PNG: " + reason;
        return nullptr;
    }
    return canvas.take();
}
