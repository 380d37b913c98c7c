/*
 * Writes a bitmap as PNG. describe picks the PNG layout from the final raster and a mask that
 * matches it. encode runs every libpng call under setjmp, sending each row either straight from
 * the raster or woven with the mask into an RGBA scratch row. write opens the output through
 * ABitmapFileWriter and commits it only after encode succeeds.
 */
#include "host/formats/ABitmapPngWriter.h"

#include "host/model/ABitmap.h"
#include "host/formats/ABitmapFileWriter.h"
#include "host/model/ATransparentBitmap.h"
#include "host/formats/PngHandle.h"

#include "pxrl/HTOBitmap.h"

#include <png.h>

#include <cmath>
#include <csetjmp>
#include <vector>

namespace {

// Example: 300 dpi times about 39.37 gives 11811.02, which lround stores as 11811 pixels per
// metre.
constexpr double kInchesPerMetre = 1.0 / 0.0254;

// What goes into the file: the colour raster, an optional mask of the same size, and the PNG
// layout they make.
struct PngSource {
    const HTOBitmap* colour = nullptr;
    const HTOBitmap* mask = nullptr;
    int colorType = PNG_COLOR_TYPE_RGB;
    int channels = 3;
};

gxv::Status describe(const ABitmap& bitmap, PngSource& source)
{
    source.colour = bitmap.getFinalHTOBmp();
    if (!source.colour)
        return gxv::Status::failure("the bitmap has no pixels");
    const int bpp = source.colour->bytesPerPixel();
    auto* transparent = dynamic_cast<const ATransparentBitmap*>(&bitmap);
    // A mask is only joined to a 3-byte colour raster; a 4-byte raster's own fourth byte is
    // written as alpha.
    if (transparent && transparent->getMaskBitmap() && bpp == 3) {
        const HTOBitmap* mask = transparent->getMaskBitmap()->getFinalHTOBmp();
        // A mask that is not one byte per pixel or not the raster's size is ignored, and the
        // picture is written opaque.
        if (mask && mask->bytesPerPixel() == 1 && mask->width() == source.colour->width() &&
            mask->height() == source.colour->height())
            source.mask = mask;
    }
    if (bpp == 1) {
        source.colorType = PNG_COLOR_TYPE_GRAY;
        source.channels = 1;
    } else if (bpp == 4 || source.mask) {
        source.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
        source.channels = 4;
    } else if (bpp != 3) {
        return gxv::Status::failure("the bitmap's pixel layout is not supported");
    }
    return gxv::Status::ok();
}

// Every libpng call that may fail runs here, after the setjmp; the objects it fills belong
// to the caller, so the jump back from an error skips no destructor.
bool encode(png_structp png, png_infop info, FILE* file, const PngSource& source, double dpiX, double dpiY,
            std::vector<uint8_t>& scratch)
{
    // A libpng error jumps back here; handle.failure() then holds libpng's words for write to
    // report.
    if (setjmp(png_jmpbuf(png)))
        return false;
    const HTOBitmap& colour = *source.colour;
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(colour.width()), png_uint_32(colour.height()), 8, source.colorType,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_pHYs(png, info, png_uint_32(std::lround(dpiX * kInchesPerMetre)),
                 png_uint_32(std::lround(dpiY * kInchesPerMetre)), PNG_RESOLUTION_METER);
    // Every bitmap is sRGB once read; saying so keeps colour-managed viewers from guessing.
    png_set_sRGB_gAMA_and_cHRM(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
    png_write_info(png, info);
    // One RGBA row is enough because each row is written before the next is built.
    if (source.mask)
        scratch.resize(size_t(colour.width()) * 4);
    for (int y = 0; y < colour.height(); ++y) {
        if (!source.mask) {
            png_write_row(png, colour.row(y));
            continue;
        }
        const uint8_t* rgb = colour.row(y);
        const uint8_t* cover = source.mask->row(y);
        // Example: pixel 2's colour bytes 6 to 8 go to scratch bytes 8 to 10, and its cover byte
        // goes to byte 11.
        for (int x = 0; x < colour.width(); ++x) {
            scratch[size_t(x) * 4 + 0] = rgb[size_t(x) * 3 + 0];
            scratch[size_t(x) * 4 + 1] = rgb[size_t(x) * 3 + 1];
            scratch[size_t(x) * 4 + 2] = rgb[size_t(x) * 3 + 2];
            scratch[size_t(x) * 4 + 3] = cover[x];
        }
        png_write_row(png, scratch.data());
    }
    png_write_end(png, nullptr);
    return true;
}

}  // namespace

gxv::Status ABitmapPngWriter::write(const ABitmap& bitmap, const AFilePath& path)
{
    PngSource source;
    // The layout is checked before the output is opened.
    if (const gxv::Status described = describe(bitmap, source); !described)
        return described.prefixed(path.str() + ": ");
    ABitmapFileWriter output(path);
    if (gxv::Status opened = output.open(); !opened)
        return opened;
    PngHandle handle(PngHandle::Direction::Write);
    std::vector<uint8_t> scratch;
    // An invalid handle skips encode, and its empty reason is reported as out of memory.
    if (!handle.isValid() || !encode(handle.png(), handle.info(), output.file(), source, bitmap.getXDPI(),
                                     bitmap.getYDPI(), scratch)) {
        // The system's own error is appended when the writer recorded one.
        const std::string system = output.writeFailure();
        const std::string& reason = handle.failure();
        return gxv::Status::failure(path.str() + ": PNG: " + (reason.empty() ? "out of memory" : reason) +
                                    (system.empty() ? "" : ": " + system));
    }
    // commit's status is returned, so a failure while finishing the file is reported too.
    return output.commit();
}
