// Pictures made here with libpng, libjpeg and libtiff themselves are read back into host
// bitmaps: pixels, masks, resolutions, and refusals of damaged or oversized files.
#include "host/ABitmapFileReader.h"

#include "host/ABitmap.h"
#include "host/ATransparentBitmap.h"

#include "pxrl/HTOBitmap.h"

#include "HostObjTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

std::unique_ptr<ABitmap> readFile(const std::string& path, std::string& error,
                                  const ABitmapReadLimits& limits = {}) {
    return std::unique_ptr<ABitmap>(ABitmapFileReader::read(path, error, limits));
}

Bytes pixels(const ABitmap& bitmap) {
    Bytes out(size_t(bitmap.getWidth()) * bitmap.getHeight() * (bitmap.getBitsPerPixel() / 8));
    EXPECT_EQ(bitmap.readData(ARect(0, 0, bitmap.getWidth(), bitmap.getHeight()), out.data()), 1);
    return out;
}

Bytes maskOf(const ABitmap& bitmap) {
    auto* transparent = dynamic_cast<const ATransparentBitmap*>(&bitmap);
    if (!transparent || !transparent->getMaskBitmap())
        return {};
    EXPECT_EQ(transparent->getMaskBitmap()->getFinalHTOBmp()->type(), BI_MASK);
    return pixels(*transparent->getMaskBitmap());
}

Bytes loadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void saveBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                std::streamsize(bytes.size()));
}

// --- Sample files made with the libraries ----------------------------------------------------

struct PngSample {
    PngSample(int w, int h, int type, int depth, Bytes r = {})
        : width(w), height(h), colorType(type), bitDepth(depth), rows(std::move(r)) {}
    int width = 0, height = 0;
    int colorType = PNG_COLOR_TYPE_RGB;
    int bitDepth = 8;
    Bytes rows;  // packed as the file stores them (16-bit samples big-endian)
    std::vector<png_color> palette;
    Bytes trns;
    unsigned pixelsPerMetre = 0;
    bool interlaced = false;
    bool headerOnly = false;  // IHDR, then a token IDAT: a file that may claim any size
};

void writePng(const std::string& path, const PngSample& s) {
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    ASSERT_EQ(setjmp(png_jmpbuf(png)), 0);
    png_init_io(png, file);
    png_set_IHDR(png, info, s.width, s.height, s.bitDepth, s.colorType,
                 s.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!s.palette.empty())
        png_set_PLTE(png, info, s.palette.data(), int(s.palette.size()));
    if (!s.trns.empty())
        png_set_tRNS(png, info, s.trns.data(), int(s.trns.size()), nullptr);
    if (s.pixelsPerMetre)
        png_set_pHYs(png, info, s.pixelsPerMetre, s.pixelsPerMetre, PNG_RESOLUTION_METER);
    png_write_info(png, info);
    if (s.headerOnly) {
        png_byte token[2] = {0x78, 0x9c};
        png_write_chunk(png, reinterpret_cast<png_const_bytep>("IDAT"), token, 2);
    } else {
        const size_t rowBytes = s.rows.size() / size_t(s.height);
        std::vector<png_bytep> rows;
        for (int y = 0; y < s.height; ++y)
            rows.push_back(const_cast<uint8_t*>(s.rows.data()) + y * rowBytes);
        png_write_image(png, rows.data());
        png_write_end(png, nullptr);
    }
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
}

struct JpegSample {
    JpegSample(int w, int h, int n, J_COLOR_SPACE cs, Bytes px, int unit = 0, int dots = 0)
        : width(w), height(h), components(n), space(cs), pixels(std::move(px)),
          densityUnit(unit), density(dots) {}
    int width = 0, height = 0;
    int components = 3;
    J_COLOR_SPACE space = JCS_RGB;
    Bytes pixels;
    int densityUnit = 0, density = 0;
    bool progressive = false;
};

void writeJpeg(const std::string& path, const JpegSample& s) {
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    jpeg_compress_struct cinfo;
    jpeg_error_mgr errors;
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, file);
    cinfo.image_width = JDIMENSION(s.width);
    cinfo.image_height = JDIMENSION(s.height);
    cinfo.input_components = s.components;
    cinfo.in_color_space = s.space;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 100, TRUE);
    if (s.progressive)
        jpeg_simple_progression(&cinfo);
    cinfo.density_unit = UINT8(s.densityUnit);
    cinfo.X_density = cinfo.Y_density = UINT16(s.density ? s.density : 1);
    jpeg_start_compress(&cinfo, TRUE);
    for (int y = 0; y < s.height; ++y) {
        JSAMPROW row = const_cast<uint8_t*>(s.pixels.data()) + size_t(y) * s.width * s.components;
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::fclose(file);
}

struct TiffSample {
    TiffSample(int w, int h, int n, int photo, uint16_t extraSample, Bytes px)
        : width(w), height(h), samples(n), photometric(photo), extra(extraSample),
          pixels(std::move(px)) {}
    int width = 0, height = 0;
    int samples = 3;
    int photometric = PHOTOMETRIC_RGB;
    uint16_t extra = 0;  // EXTRASAMPLE_* of a fourth (or second) sample, 0 for none
    Bytes pixels;
    int tile = 0;  // tile side; 0 writes strips of 3 rows
    int orientation = ORIENTATION_TOPLEFT;
    float resolution = 0;
    int unit = RESUNIT_INCH;
};

void writeTiff(const std::string& path, const TiffSample& s) {
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(tiff, nullptr);
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(s.width));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(s.height));
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, uint16_t(s.samples));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, uint16_t(s.photometric));
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, uint16_t(COMPRESSION_LZW));
    TIFFSetField(tiff, TIFFTAG_ORIENTATION, uint16_t(s.orientation));
    if (s.extra)
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, uint16_t(1), &s.extra);
    if (s.resolution > 0) {
        TIFFSetField(tiff, TIFFTAG_XRESOLUTION, s.resolution);
        TIFFSetField(tiff, TIFFTAG_YRESOLUTION, s.resolution);
        TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, uint16_t(s.unit));
    }
    const size_t rowBytes = size_t(s.width) * s.samples;
    if (s.tile) {
        TIFFSetField(tiff, TIFFTAG_TILEWIDTH, uint32_t(s.tile));
        TIFFSetField(tiff, TIFFTAG_TILELENGTH, uint32_t(s.tile));
        Bytes tile(size_t(s.tile) * s.tile * s.samples);
        for (int ty = 0; ty < s.height; ty += s.tile)
            for (int tx = 0; tx < s.width; tx += s.tile) {
                std::fill(tile.begin(), tile.end(), 0);
                for (int y = ty; y < std::min(s.height, ty + s.tile); ++y)
                    for (int x = tx; x < std::min(s.width, tx + s.tile); ++x)
                        for (int c = 0; c < s.samples; ++c)
                            tile[(size_t(y - ty) * s.tile + (x - tx)) * s.samples + c] =
                                s.pixels[y * rowBytes + size_t(x) * s.samples + c];
                ASSERT_GE(TIFFWriteTile(tiff, tile.data(), uint32_t(tx), uint32_t(ty), 0, 0), 0);
            }
    } else {
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, uint32_t(3));
        for (int y = 0; y < s.height; ++y)
            ASSERT_EQ(TIFFWriteScanline(tiff, const_cast<uint8_t*>(&s.pixels[y * rowBytes]),
                                        uint32_t(y), 0), 1);
    }
    TIFFClose(tiff);
}

// Pixels in an order that shows any swapped channel, row or column.
Bytes pattern(int width, int height, int samples, int seed = 0) {
    Bytes out(size_t(width) * height * samples);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = uint8_t(i * 7 + i / samples * 13 + seed);
    return out;
}

// Pixels that do not compress, so half a file is half the picture.
Bytes noise(int width, int height, int samples) {
    Bytes out(size_t(width) * height * samples);
    uint32_t state = 12345;
    for (uint8_t& b : out) {
        state = state * 1664525u + 1013904223u;
        b = uint8_t(state >> 24);
    }
    return out;
}

// The file's samples spread to RGB (grey) or stripped of their alpha (RGBA).
Bytes asRgb(const Bytes& in, int samples) {
    Bytes out;
    for (size_t i = 0; i < in.size(); i += samples)
        for (int c = 0; c < 3; ++c)
            out.push_back(in[i + (samples < 3 ? 0 : c)]);
    return out;
}

Bytes alphaOf(const Bytes& in, int samples) {
    Bytes out;
    for (size_t i = samples - 1; i < in.size(); i += samples)
        out.push_back(in[i]);
    return out;
}

int maxDifference(const Bytes& a, const Bytes& b) {
    if (a.size() != b.size())
        return 256;
    int worst = 0;
    for (size_t i = 0; i < a.size(); ++i)
        worst = std::max(worst, std::abs(int(a[i]) - int(b[i])));
    return worst;
}

class ABitmapFileReaderTest : public ::testing::Test {
protected:
    HostObjTempDir dir;
};

}  // namespace

// --- PNG -------------------------------------------------------------------------------------

TEST_F(ABitmapFileReaderTest, PngColourAndGreyBecomeRgbWithTheFilesResolution) {
    PngSample rgb{7, 5, PNG_COLOR_TYPE_RGB, 8, pattern(7, 5, 3)};
    rgb.pixelsPerMetre = 11811;  // 300 dpi
    writePng(dir.file("rgb.png"), rgb);
    std::string error;
    auto bitmap = readFile(dir.file("rgb.png"), error);
    ASSERT_TRUE(bitmap) << error;
    EXPECT_EQ(bitmap->getWidth(), 7);
    EXPECT_EQ(bitmap->getHeight(), 5);
    EXPECT_EQ(bitmap->getBitsPerPixel(), 24);
    EXPECT_EQ(dynamic_cast<ATransparentBitmap*>(bitmap.get()), nullptr);
    EXPECT_EQ(pixels(*bitmap), rgb.rows);
    EXPECT_EQ(bitmap->getXDPI(), 300.0);
    EXPECT_EQ(bitmap->getYDPI(), 300.0);

    PngSample grey{6, 4, PNG_COLOR_TYPE_GRAY, 8, pattern(6, 4, 1)};
    grey.interlaced = true;
    writePng(dir.file("grey.png"), grey);
    bitmap = readFile(dir.file("grey.png"), error);
    ASSERT_TRUE(bitmap) << error;
    EXPECT_EQ(pixels(*bitmap), asRgb(grey.rows, 1));
    EXPECT_EQ(bitmap->getXDPI(), 72.0);  // no pHYs
}

TEST_F(ABitmapFileReaderTest, Png16BitSamplesAreNarrowedWithRounding) {
    // 0x8080 is exactly 128 in 8 bits; 0xff00 is 254.0, which keeping the high byte would
    // make 255.
    const Bytes big = {0x00, 0x00, 0xff, 0xff, 0x80, 0x80, 0x7f, 0x7f, 0xff, 0x00, 0x12, 0x34};
    PngSample rgb16{2, 1, PNG_COLOR_TYPE_RGB, 16, big};
    writePng(dir.file("rgb16.png"), rgb16);
    std::string error;
    auto bitmap = readFile(dir.file("rgb16.png"), error);
    ASSERT_TRUE(bitmap) << error;
    EXPECT_EQ(pixels(*bitmap), (Bytes{0, 255, 128, 127, 254, 18}));
}

TEST_F(ABitmapFileReaderTest, PngAlphaBecomesTheMaskOfATransparentBitmap) {
    const Bytes rgba = pattern(5, 3, 4, 40);
    for (bool interlaced : {false, true}) {
        PngSample sample{5, 3, PNG_COLOR_TYPE_RGB_ALPHA, 8, rgba};
        sample.interlaced = interlaced;
        writePng(dir.file("rgba.png"), sample);
        std::string error;
        auto bitmap = readFile(dir.file("rgba.png"), error);
        ASSERT_TRUE(bitmap) << error;
        ASSERT_NE(dynamic_cast<ATransparentBitmap*>(bitmap.get()), nullptr);
        EXPECT_EQ(bitmap->getBitsPerPixel(), 24);
        EXPECT_EQ(pixels(*bitmap), asRgb(rgba, 4)) << "interlaced " << interlaced;
        EXPECT_EQ(maskOf(*bitmap), alphaOf(rgba, 4)) << "interlaced " << interlaced;
    }

    // A palette with tRNS: each index's alpha goes to the mask, its colour to the pixels.
    PngSample palette{4, 1, PNG_COLOR_TYPE_PALETTE, 8, {0, 1, 2, 1}};
    palette.palette = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    palette.trns = {0, 128};  // index 2 has none: opaque
    writePng(dir.file("palette.png"), palette);
    std::string error;
    auto bitmap = readFile(dir.file("palette.png"), error);
    ASSERT_TRUE(bitmap) << error;
    EXPECT_EQ(pixels(*bitmap), (Bytes{255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 255, 0}));
    EXPECT_EQ(maskOf(*bitmap), (Bytes{0, 128, 255, 128}));

    // Grey with alpha at 16 bits.
    PngSample greyAlpha{1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 16, {0x40, 0x40, 0xff, 0xff}};
    writePng(dir.file("ga16.png"), greyAlpha);
    bitmap = readFile(dir.file("ga16.png"), error);
    ASSERT_TRUE(bitmap) << error;
    EXPECT_EQ(pixels(*bitmap), (Bytes{64, 64, 64}));
    EXPECT_EQ(maskOf(*bitmap), (Bytes{255}));
}

// --- JPEG ------------------------------------------------------------------------------------

TEST_F(ABitmapFileReaderTest, JpegColourGreyAndCmykBecomeRgbWithTheFilesResolution) {
    // Smooth content, so the lossy round trip stays within a few levels.
    Bytes smooth;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            smooth.insert(smooth.end(), {uint8_t(x * 8), uint8_t(y * 8), uint8_t(200)});
    JpegSample colour{16, 16, 3, JCS_RGB, smooth, 1, 200};
    colour.progressive = true;
    writeJpeg(dir.file("colour.jpg"), colour);
    std::string error;
    auto bitmap = readFile(dir.file("colour.jpg"), error);
    ASSERT_TRUE(bitmap) << error;
    EXPECT_EQ(bitmap->getWidth(), 16);
    EXPECT_LE(maxDifference(pixels(*bitmap), smooth), 6);
    EXPECT_EQ(bitmap->getXDPI(), 200.0);

    JpegSample grey{8, 8, 1, JCS_GRAYSCALE, Bytes(64, 90), 2, 100};  // 100 dots a centimetre
    writeJpeg(dir.file("grey.jpg"), grey);
    bitmap = readFile(dir.file("grey.jpg"), error);
    ASSERT_TRUE(bitmap) << error;
    EXPECT_LE(maxDifference(pixels(*bitmap), Bytes(64 * 3, 90)), 1);
    EXPECT_NEAR(bitmap->getXDPI(), 254.0, 1e-9);

    // libjpeg marks CMYK files as Adobe's, whose inks are stored inverted: 0 is full ink.
    // Full cyan ink and nothing else is cyan.
    Bytes cyan;
    for (int i = 0; i < 64; ++i)
        cyan.insert(cyan.end(), {0, 255, 255, 255});
    JpegSample cmyk{8, 8, 4, JCS_CMYK, cyan};
    writeJpeg(dir.file("cmyk.jpg"), cmyk);
    bitmap = readFile(dir.file("cmyk.jpg"), error);
    ASSERT_TRUE(bitmap) << error;
    Bytes expected;
    for (int i = 0; i < 64; ++i)
        expected.insert(expected.end(), {0, 255, 255});
    EXPECT_LE(maxDifference(pixels(*bitmap), expected), 2);
    EXPECT_EQ(bitmap->getXDPI(), 72.0);  // density without a unit is only an aspect ratio
}

// --- TIFF ------------------------------------------------------------------------------------

TEST_F(ABitmapFileReaderTest, TiffStripsTilesAndGreyReadPixelExact) {
    TiffSample strips{9, 7, 3, PHOTOMETRIC_RGB, 0, pattern(9, 7, 3)};
    strips.resolution = 118.11f;  // dots a centimetre: 300 dpi
    strips.unit = RESUNIT_CENTIMETER;
    writeTiff(dir.file("strips.tif"), strips);
    std::string error;
    auto bitmap = readFile(dir.file("strips.tif"), error);
    ASSERT_TRUE(bitmap) << error;
    EXPECT_EQ(pixels(*bitmap), strips.pixels);
    EXPECT_NEAR(bitmap->getXDPI(), 300.0, 0.01);

    TiffSample tiles{40, 35, 3, PHOTOMETRIC_RGB, 0, pattern(40, 35, 3, 5)};
    tiles.tile = 16;
    tiles.resolution = 150;
    writeTiff(dir.file("tiles.tif"), tiles);
    bitmap = readFile(dir.file("tiles.tif"), error);
    ASSERT_TRUE(bitmap) << error;
    EXPECT_EQ(pixels(*bitmap), tiles.pixels);
    EXPECT_EQ(bitmap->getYDPI(), 150.0);

    TiffSample grey{5, 6, 1, PHOTOMETRIC_MINISBLACK, 0, pattern(5, 6, 1)};
    writeTiff(dir.file("grey.tif"), grey);
    bitmap = readFile(dir.file("grey.tif"), error);
    ASSERT_TRUE(bitmap) << error;
    EXPECT_EQ(pixels(*bitmap), asRgb(grey.pixels, 1));
    EXPECT_EQ(bitmap->getXDPI(), 72.0);
}

TEST_F(ABitmapFileReaderTest, TiffOrientationIsApplied) {
    // Stored bottom row first: the picture's top row is the file's last.
    TiffSample upsideDown{4, 3, 3, PHOTOMETRIC_RGB, 0, pattern(4, 3, 3)};
    upsideDown.orientation = ORIENTATION_BOTLEFT;
    writeTiff(dir.file("bottom.tif"), upsideDown);
    std::string error;
    auto bitmap = readFile(dir.file("bottom.tif"), error);
    ASSERT_TRUE(bitmap) << error;
    Bytes flipped;
    for (int y = 2; y >= 0; --y)
        flipped.insert(flipped.end(), upsideDown.pixels.begin() + y * 12,
                       upsideDown.pixels.begin() + (y + 1) * 12);
    EXPECT_EQ(pixels(*bitmap), flipped);
}

TEST_F(ABitmapFileReaderTest, TiffAlphaBecomesTheMaskWithUnassociatedColour) {
    const Bytes rgba = {200, 100, 50, 255, 200, 100, 50, 128, 200, 100, 50, 0, 10, 20, 30, 64};
    for (uint16_t extra : {uint16_t(EXTRASAMPLE_UNASSALPHA), uint16_t(EXTRASAMPLE_ASSOCALPHA)}) {
        TiffSample sample{4, 1, 4, PHOTOMETRIC_RGB, extra, rgba};
        if (extra == EXTRASAMPLE_ASSOCALPHA) {
            // The file holds colour already multiplied by alpha.
            for (size_t i = 0; i < rgba.size(); i += 4)
                for (int c = 0; c < 3; ++c)
                    sample.pixels[i + c] = uint8_t((rgba[i + c] * rgba[i + 3] + 127) / 255);
        }
        writeTiff(dir.file("rgba.tif"), sample);
        std::string error;
        auto bitmap = readFile(dir.file("rgba.tif"), error);
        ASSERT_TRUE(bitmap) << error;
        EXPECT_EQ(maskOf(*bitmap), (Bytes{255, 128, 0, 64}));
        const Bytes rgb = pixels(*bitmap);
        // Opaque pixels exact; half and quarter covered ones within the rounding of the
        // multiplication; fully transparent ones carry no colour.
        EXPECT_EQ(Bytes(rgb.begin(), rgb.begin() + 3), (Bytes{200, 100, 50}));
        EXPECT_LE(maxDifference(Bytes(rgb.begin() + 3, rgb.begin() + 6), {200, 100, 50}), 2);
        EXPECT_EQ(Bytes(rgb.begin() + 6, rgb.begin() + 9), (Bytes{0, 0, 0}));
        EXPECT_LE(maxDifference(Bytes(rgb.begin() + 9, rgb.end()), {10, 20, 30}), 4);
    }
}

// --- Damaged, foreign and oversized files ----------------------------------------------------

TEST_F(ABitmapFileReaderTest, TruncatedAndCorruptFilesFailWithTheirNameAndAReason) {
    writePng(dir.file("ok.png"), PngSample{64, 64, PNG_COLOR_TYPE_RGB, 8, noise(64, 64, 3)});
    writeJpeg(dir.file("ok.jpg"), JpegSample{64, 64, 3, JCS_RGB, noise(64, 64, 3)});
    writeTiff(dir.file("ok.tif"), TiffSample{64, 64, 3, PHOTOMETRIC_RGB, 0, noise(64, 64, 3)});
    for (const char* name : {"ok.png", "ok.jpg", "ok.tif"}) {
        const Bytes whole = loadBytes(dir.file(name));
        ASSERT_GT(whole.size(), 200u);
        const std::string cut = dir.file("cut");
        saveBytes(cut, Bytes(whole.begin(), whole.begin() + whole.size() / 2));
        std::string error;
        EXPECT_FALSE(readFile(cut, error)) << name;
        EXPECT_NE(error.find(cut), std::string::npos) << error;
        EXPECT_GT(error.size(), cut.size() + 4) << name;

        // Damage in the middle of the data.
        Bytes damaged = whole;
        for (size_t i = whole.size() / 3; i < whole.size() / 3 + 64; ++i)
            damaged[i] = uint8_t(~damaged[i]);
        saveBytes(dir.file("damaged"), damaged);
        error.clear();
        std::unique_ptr<ABitmap> read = readFile(dir.file("damaged"), error);
        // A JPEG decoder may paint over damaged entropy data; whatever it gives, it must not
        // crash, and a failure must say why.
        if (!read) {
            EXPECT_FALSE(error.empty()) << name;
        }
    }

    std::string error;
    saveBytes(dir.file("junk.png"), Bytes{'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c'});
    EXPECT_FALSE(readFile(dir.file("junk.png"), error));
    EXPECT_NE(error.find("not a PNG, JPEG or TIFF picture"), std::string::npos) << error;
    saveBytes(dir.file("empty.png"), {});
    EXPECT_FALSE(readFile(dir.file("empty.png"), error));
    EXPECT_NE(error.find("empty"), std::string::npos) << error;
    EXPECT_FALSE(readFile(dir.file("missing.png"), error));
    EXPECT_NE(error.find("missing.png"), std::string::npos) << error;
}

TEST_F(ABitmapFileReaderTest, OversizedHeadersAreRefusedBeforeThePixelsAreRead) {
    // Headers alone: a reader that allocated or decoded first would fail differently.
    PngSample wide{70000, 1, PNG_COLOR_TYPE_RGB, 8};
    wide.headerOnly = true;
    writePng(dir.file("wide.png"), wide);
    std::string error;
    EXPECT_FALSE(readFile(dir.file("wide.png"), error));
    EXPECT_NE(error.find("65535 pixels a side"), std::string::npos) << error;

    PngSample huge{40000, 40000, PNG_COLOR_TYPE_RGB_ALPHA, 8};
    huge.headerOnly = true;
    writePng(dir.file("huge.png"), huge);
    EXPECT_FALSE(readFile(dir.file("huge.png"), error));
    EXPECT_NE(error.find("1024 MiB"), std::string::npos) << error;

    // A JPEG whose frame header is patched to claim 60000 x 60000 pixels.
    writeJpeg(dir.file("small.jpg"), JpegSample{8, 8, 3, JCS_RGB, Bytes(192, 128)});
    Bytes jpeg = loadBytes(dir.file("small.jpg"));
    for (size_t i = 0; i + 8 < jpeg.size(); ++i)
        if (jpeg[i] == 0xff && jpeg[i + 1] == 0xc0) {
            jpeg[i + 5] = jpeg[i + 7] = 0xea;
            jpeg[i + 6] = jpeg[i + 8] = 0x60;
            break;
        }
    saveBytes(dir.file("huge.jpg"), jpeg);
    EXPECT_FALSE(readFile(dir.file("huge.jpg"), error));
    EXPECT_NE(error.find("60000 x 60000"), std::string::npos) << error;

    // The limits are the caller's to set.
    writeTiff(dir.file("ok.tif"), TiffSample{16, 16, 3, PHOTOMETRIC_RGB, 0, pattern(16, 16, 3)});
    ABitmapReadLimits tight;
    tight.maxSide = 8;
    EXPECT_FALSE(readFile(dir.file("ok.tif"), error, tight));
    EXPECT_NE(error.find("8 pixels a side"), std::string::npos) << error;
    EXPECT_TRUE(readFile(dir.file("ok.tif"), error));
}

TEST_F(ABitmapFileReaderTest, MemoryReadsMatchFileReadsAndFormatsAreKnownByTheirBytes) {
    PngSample sample{3, 2, PNG_COLOR_TYPE_RGB, 8, pattern(3, 2, 3)};
    writePng(dir.file("a.png"), sample);
    writeJpeg(dir.file("a.jpg"), JpegSample{8, 8, 1, JCS_GRAYSCALE, Bytes(64, 10)});
    writeTiff(dir.file("a.tif"), TiffSample{2, 2, 1, PHOTOMETRIC_MINISBLACK, 0, Bytes(4, 9)});
    const Bytes png = loadBytes(dir.file("a.png"));
    using Format = ABitmapFileReader::Format;
    EXPECT_EQ(ABitmapFileReader::detectFormat(png.data(), png.size()), Format::Png);
    const Bytes jpg = loadBytes(dir.file("a.jpg"));
    EXPECT_EQ(ABitmapFileReader::detectFormat(jpg.data(), jpg.size()), Format::Jpeg);
    const Bytes tif = loadBytes(dir.file("a.tif"));
    EXPECT_EQ(ABitmapFileReader::detectFormat(tif.data(), tif.size()), Format::Tiff);
    EXPECT_EQ(ABitmapFileReader::detectFormat("GIF89a", 6), Format::Unknown);

    std::string error;
    std::unique_ptr<ABitmap> bitmap(ABitmapFileReader::readMemory(png.data(), png.size(), error));
    ASSERT_TRUE(bitmap) << error;
    EXPECT_EQ(pixels(*bitmap), sample.rows);
    // Bytes of one format handed to another's reader fail cleanly.
    EXPECT_FALSE(ABitmapFileReader::readMemory(png.data(), png.size(), error, {}, Format::Tiff));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(ABitmapFileReader::readMemory(png.data(), png.size(), error, {}, Format::Jpeg));
    EXPECT_FALSE(ABitmapFileReader::readMemory(png.data(), 0, error));
}
