// Pictures written with libpng, libjpeg and libtiff themselves, in layouts the project's own
// writers never make: the picture reader tests' samples and the picture fuzzers' seeds.
#pragma once

// jpeglib.h needs size_t and FILE declared before it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <jpeglib.h>
#include <png.h>
#include <string>
#include <tiffio.h>
#include <vector>

namespace samples {

using Bytes = std::vector<uint8_t>;

// Describes one PNG to write. rows must hold height rows of equal length, because writePng divides
// its size by height to get the row stride. palette, trns, icc and exif are written only when
// non-empty, and pixelsPerMetre only when non-zero.
struct PngSample {
    PngSample(int w, int h, int type, int depth, Bytes r = {})
        : width(w), height(h), colorType(type), bitDepth(depth), rows(std::move(r))
    {}
    int width, height, colorType, bitDepth;
    Bytes rows;  // packed as the file stores them (16-bit samples big-endian)
    std::vector<png_color> palette;
    Bytes trns;
    unsigned pixelsPerMetre = 0;
    bool interlaced = false;
    bool headerOnly = false;  // IHDR, then a token IDAT: a file that may claim any size
    Bytes icc;                // iCCP
    Bytes exif;               // eXIf: the TIFF structure alone
};

// Writes the sample to path; if the file cannot be opened nothing is written, and no error is
// reported in either case.
inline void writePng(const std::string& path, const PngSample& s)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by longjmp back to here, so this cleanup must be armed before the
    // first call that can fail; it frees the structures and closes the file, which may then hold
    // only part of a picture.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, s.width, s.height, s.bitDepth, s.colorType,
                 s.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!s.palette.empty())
        png_set_PLTE(png, info, s.palette.data(), int(s.palette.size()));
    if (!s.trns.empty())
        png_set_tRNS(png, info, s.trns.data(), int(s.trns.size()), nullptr);
    if (s.pixelsPerMetre)
        png_set_pHYs(png, info, s.pixelsPerMetre, s.pixelsPerMetre, PNG_RESOLUTION_METER);
    if (!s.icc.empty())
        png_set_iCCP(png, info, "picture", PNG_COMPRESSION_TYPE_BASE, s.icc.data(),
                     png_uint_32(s.icc.size()));
    if (!s.exif.empty())
        png_set_eXIf_1(png, info, png_uint_32(s.exif.size()), const_cast<uint8_t*>(s.exif.data()));
    // The header and the ancillary chunks go out here, before any image data.
    png_write_info(png, info);
    if (s.headerOnly) {
        png_byte token[2] = {0x78, 0x9c};
        // Only this short chunk follows the header, and png_write_end is skipped, so the file has
        // no rows and no closing chunk.
        png_write_chunk(png, reinterpret_cast<png_const_bytep>("IDAT"), token, 2);
    } else {
        // For example, 4 RGB pixels a row at 8 bits over 3 rows make 36 bytes, which gives 12
        // bytes a row.
        const size_t rowBytes = s.rows.size() / size_t(s.height);
        std::vector<png_bytep> rows;
        for (int y = 0; y < s.height; ++y)
            rows.push_back(const_cast<uint8_t*>(s.rows.data()) + y * rowBytes);
        // libpng takes the row pointers and runs any Adam7 passes itself.
        png_write_image(png, rows.data());
        png_write_end(png, nullptr);
    }
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
}

struct JpegSample {
    JpegSample(int w, int h, int n, J_COLOR_SPACE cs, Bytes px, int unit = 0, int dots = 0)
        : width(w), height(h), components(n), space(cs), pixels(std::move(px)), densityUnit(unit),
          density(dots)
    {}
    int width, height, components;
    J_COLOR_SPACE space;
    Bytes pixels;
    int densityUnit = 0, density = 0;
    bool progressive = false;
    Bytes icc;   // APP2
    Bytes exif;  // APP1, "Exif\0\0" first
};

// jpeg_std_error keeps the default handler, which ends the process on a fatal error instead of
// returning.
inline void writeJpeg(const std::string& path, const JpegSample& s)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return;
    jpeg_compress_struct cinfo;
    jpeg_error_mgr errors;
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, file);
    cinfo.image_width = JDIMENSION(s.width);
    cinfo.image_height = JDIMENSION(s.height);
    cinfo.input_components = s.components;
    cinfo.in_color_space = s.space;
    // jpeg_set_defaults reads in_color_space, so the size, the component count and the colour
    // space must be set before it; the quality is applied after it.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 100, TRUE);
    if (s.progressive)
        jpeg_simple_progression(&cinfo);
    // Density is set after the defaults, which would overwrite it; a density of 0 is written as 1.
    cinfo.density_unit = UINT8(s.densityUnit);
    cinfo.X_density = cinfo.Y_density = UINT16(s.density ? s.density : 1);
    jpeg_start_compress(&cinfo, TRUE);
    // Markers must come after jpeg_start_compress and before the first scanline;
    // jpeg_write_icc_profile writes the profile as APP2 markers.
    if (!s.exif.empty())
        jpeg_write_marker(&cinfo, JPEG_APP0 + 1, s.exif.data(), unsigned(s.exif.size()));
    if (!s.icc.empty())
        jpeg_write_icc_profile(&cinfo, s.icc.data(), unsigned(s.icc.size()));
    for (int y = 0; y < s.height; ++y) {
        // Rows are packed with no padding, width * components bytes each, and are fed in one at a
        // time.
        JSAMPROW row = const_cast<uint8_t*>(s.pixels.data()) + size_t(y) * s.width * s.components;
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    // Finishing flushes the last data into the file, so the file is closed only after it.
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::fclose(file);
}

struct TiffSample {
    TiffSample(int w, int h, int n, int photo, uint16_t extraSample, Bytes px)
        : width(w), height(h), samples(n), photometric(photo), extra(extraSample), pixels(std::move(px))
    {}
    int width, height, samples, photometric;
    uint16_t extra;  // EXTRASAMPLE_* of a fourth (or second) sample, 0 for none
    Bytes pixels;
    int tile = 0;  // tile side; 0 writes strips of 3 rows
    int orientation = ORIENTATION_TOPLEFT;
    float resolution = 0;
    int unit = RESUNIT_INCH;
    Bytes icc;
    uint32_t subfileType = 0;  // FILETYPE_REDUCEDIMAGE for a thumbnail
    int bits = 8;              // strips only, for other than 8; a palette of 1 << bits greys
    uint16_t compression = COMPRESSION_LZW;
};

// One directory of an open file.
inline void writeTiffPage(TIFF* tiff, const TiffSample& s)
{
    // Writes one page's tags and then its pixels into the current directory; the caller ends the
    // directory afterwards.
    if (!s.icc.empty())
        TIFFSetField(tiff, TIFFTAG_ICCPROFILE, uint32_t(s.icc.size()), s.icc.data());
    if (s.subfileType)
        TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, s.subfileType);
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(s.width));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(s.height));
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, uint16_t(s.samples));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, uint16_t(s.bits));
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, uint16_t(s.photometric));
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, s.compression);
    TIFFSetField(tiff, TIFFTAG_ORIENTATION, uint16_t(s.orientation));
    if (s.extra)
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, uint16_t(1), &s.extra);
    if (s.resolution > 0) {
        TIFFSetField(tiff, TIFFTAG_XRESOLUTION, s.resolution);
        TIFFSetField(tiff, TIFFTAG_YRESOLUTION, s.resolution);
        TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, uint16_t(s.unit));
    }
    // The same table serves red, green and blue, so each palette entry is a grey; entry i holds i
    // * 4099.
    if (s.photometric == PHOTOMETRIC_PALETTE) {
        std::vector<uint16_t> map(size_t(1) << s.bits);
        for (size_t i = 0; i < map.size(); ++i)
            map[i] = uint16_t(i * 4099);
        TIFFSetField(tiff, TIFFTAG_COLORMAP, map.data(), map.data(), map.data());
    }
    // Rows round up to whole bytes: 5 pixels of one 4-bit sample are 20 bits, which makes 3 bytes.
    const size_t rowBytes = (size_t(s.width) * s.samples * s.bits + 7) / 8;
    if (s.tile) {
        TIFFSetField(tiff, TIFFTAG_TILEWIDTH, uint32_t(s.tile));
        TIFFSetField(tiff, TIFFTAG_TILELENGTH, uint32_t(s.tile));
        Bytes tile(size_t(s.tile) * s.tile * s.samples);
        for (int ty = 0; ty < s.height; ty += s.tile)
            for (int tx = 0; tx < s.width; tx += s.tile) {
                // Zeroing the reused buffer pads the part of an edge tile that lies beyond the
                // picture, since the copy below is clipped to the picture's width and height.
                std::fill(tile.begin(), tile.end(), 0);
                for (int y = ty; y < std::min(s.height, ty + s.tile); ++y)
                    for (int x = tx; x < std::min(s.width, tx + s.tile); ++x)
                        for (int c = 0; c < s.samples; ++c)
                            tile[(size_t(y - ty) * s.tile + (x - tx)) * s.samples + c] =
                                s.pixels[y * rowBytes + size_t(x) * s.samples + c];
                // The tile written is the one that holds pixel (tx, ty).
                TIFFWriteTile(tiff, tile.data(), uint32_t(tx), uint32_t(ty), 0, 0);
            }
    } else {
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, uint32_t(3));
        // Scanlines go out in order from row 0 and fill strips of 3 rows.
        for (int y = 0; y < s.height; ++y)
            TIFFWriteScanline(tiff, const_cast<uint8_t*>(&s.pixels[y * rowBytes]), uint32_t(y), 0);
    }
}

// Each sample becomes a page of the file, in order.
inline void writeTiffPages(const std::string& path, const std::vector<TiffSample>& pages)
{
    // If the file cannot be opened nothing is written; each TIFFWriteDirectory closes the current
    // page, so the next sample starts a new one.
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    if (!tiff)
        return;
    for (const TiffSample& page : pages) {
        writeTiffPage(tiff, page);
        TIFFWriteDirectory(tiff);
    }
    TIFFClose(tiff);
}

inline void writeTiff(const std::string& path, const TiffSample& s)
{
    // A single sample becomes a file of one page.
    writeTiffPages(path, {s});
}

}  // namespace samples
