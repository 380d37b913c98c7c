// Pictures made here with libpng, libjpeg and libtiff themselves are read back
// into host bitmaps: pixels, masks, resolutions, and refusals of damaged or
// oversized files.
#include "host/formats/ABitmapFileReader.h"

#include "HostObjTestSupport.h"
#include "PictureSamples.h"

namespace {

using namespace samples;

class ABitmapFileReaderTest : public ::testing::Test {
protected:
    // The sample written as a file of that name and read back.
    template <class Sample>
    std::unique_ptr<ABitmap> readBack(const char* name, const Sample& sample)
    {
        writeSample(dir.file(name), sample);
        std::string error;
        auto bitmap = readFile(dir.file(name), error);
        EXPECT_TRUE(bitmap) << error;
        return bitmap;
    }
    static void writeSample(const std::string& path, const PngSample& s) { writePng(path, s); }
    static void writeSample(const std::string& path, const JpegSample& s) { writeJpeg(path, s); }
    static void writeSample(const std::string& path, const TiffSample& s) { writeTiff(path, s); }

    HostObjTempDir dir;
};

}  // namespace

// --- PNG
// -------------------------------------------------------------------------------------

TEST_F(ABitmapFileReaderTest, PngColourAndGreyBecomeRgbWithTheFilesResolution)
{
    PngSample rgb{7, 5, PNG_COLOR_TYPE_RGB, 8, pattern(7, 5, 3)};
    rgb.pixelsPerMetre = 11811;  // 300 dpi
    auto bitmap = readBack("rgb.png", rgb);
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(std::tuple(bitmap->getWidth(), bitmap->getHeight(), bitmap->getBitsPerPixel(),
                         bitmap->getXDPI(), bitmap->getYDPI()),
              std::tuple(7, 5, 24, 300.0, 300.0));
    EXPECT_EQ(dynamic_cast<ATransparentBitmap*>(bitmap.get()), nullptr);
    EXPECT_EQ(pixels(*bitmap), rgb.rows);

    PngSample grey{6, 4, PNG_COLOR_TYPE_GRAY, 8, pattern(6, 4, 1)};
    grey.interlaced = true;
    bitmap = readBack("grey.png", grey);
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(pixels(*bitmap), asRgb(grey.rows, 1));
    EXPECT_EQ(bitmap->getXDPI(), 72.0);  // no pHYs
}

TEST_F(ABitmapFileReaderTest, Png16BitSamplesAreNarrowedWithRounding)
{
    // 0x8080 is exactly 128 in 8 bits; 0xff00 is 254.0, which keeping the high
    // byte would make 255.
    const Bytes big = {0x00, 0x00, 0xff, 0xff, 0x80, 0x80, 0x7f, 0x7f, 0xff, 0x00, 0x12, 0x34};
    PngSample rgb16{2, 1, PNG_COLOR_TYPE_RGB, 16, big};
    auto bitmap = readBack("rgb16.png", rgb16);
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(pixels(*bitmap), (Bytes{0, 255, 128, 127, 254, 18}));
}

TEST_F(ABitmapFileReaderTest, PngAlphaBecomesTheMaskOfATransparentBitmap)
{
    const Bytes rgba = pattern(5, 3, 4, 40);
    for (bool interlaced : {false, true}) {
        PngSample sample{5, 3, PNG_COLOR_TYPE_RGB_ALPHA, 8, rgba};
        sample.interlaced = interlaced;
        auto bitmap = readBack("rgba.png", sample);
        ASSERT_TRUE(bitmap);
        ASSERT_NE(dynamic_cast<ATransparentBitmap*>(bitmap.get()), nullptr);
        EXPECT_EQ(bitmap->getBitsPerPixel(), 24);
        EXPECT_EQ(pixels(*bitmap), asRgb(rgba, 4)) << "interlaced " << interlaced;
        EXPECT_EQ(maskOf(*bitmap), alphaOf(rgba, 4)) << "interlaced " << interlaced;
    }

    // A palette with tRNS: each index's alpha goes to the mask, its colour to the
    // pixels.
    PngSample palette{4, 1, PNG_COLOR_TYPE_PALETTE, 8, {0, 1, 2, 1}};
    palette.palette = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    palette.trns = {0, 128};  // index 2 has none: opaque
    auto bitmap = readBack("palette.png", palette);
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(pixels(*bitmap), (Bytes{255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 255, 0}));
    EXPECT_EQ(maskOf(*bitmap), (Bytes{0, 128, 255, 128}));

    // Grey with alpha at 16 bits.
    PngSample greyAlpha{1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 16, {0x40, 0x40, 0xff, 0xff}};
    bitmap = readBack("ga16.png", greyAlpha);
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(pixels(*bitmap), (Bytes{64, 64, 64}));
    EXPECT_EQ(maskOf(*bitmap), (Bytes{255}));
}

// --- JPEG
// ------------------------------------------------------------------------------------

TEST_F(ABitmapFileReaderTest, JpegColourGreyAndCmykBecomeRgbWithTheFilesResolution)
{
    // Smooth content, so the lossy round trip stays within a few levels.
    Bytes smooth;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            smooth.insert(smooth.end(), {uint8_t(x * 8), uint8_t(y * 8), uint8_t(200)});
    JpegSample colour{16, 16, 3, JCS_RGB, smooth, 1, 200};
    colour.progressive = true;
    auto bitmap = readBack("colour.jpg", colour);
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->getWidth(), 16);
    EXPECT_LE(maxDifference(pixels(*bitmap), smooth), 6);
    EXPECT_EQ(bitmap->getXDPI(), 200.0);

    JpegSample grey{8, 8, 1, JCS_GRAYSCALE, Bytes(64, 90), 2, 100};  // 100 dots a centimetre
    bitmap = readBack("grey.jpg", grey);
    ASSERT_TRUE(bitmap);
    EXPECT_LE(maxDifference(pixels(*bitmap), Bytes(64 * 3, 90)), 1);
    EXPECT_NEAR(bitmap->getXDPI(), 254.0, 1e-9);

    // libjpeg marks CMYK files as Adobe's, whose inks are stored inverted: 0 is
    // full ink. Full cyan ink and nothing else is cyan.
    Bytes cyan;
    for (int i = 0; i < 64; ++i)
        cyan.insert(cyan.end(), {0, 255, 255, 255});
    JpegSample cmyk{8, 8, 4, JCS_CMYK, cyan};
    bitmap = readBack("cmyk.jpg", cmyk);
    ASSERT_TRUE(bitmap);
    // Flat blocks at full quality come back exact; density without a unit is only an aspect ratio.
    EXPECT_EQ(pixels(*bitmap), asRgb(cyan, 4));
    EXPECT_EQ(bitmap->getXDPI(), 72.0);
}

// --- TIFF
// ------------------------------------------------------------------------------------

TEST_F(ABitmapFileReaderTest, TiffStripsTilesAndGreyReadPixelExact)
{
    TiffSample strips{9, 7, 3, PHOTOMETRIC_RGB, 0, pattern(9, 7, 3)};
    strips.resolution = 118.11f;  // dots a centimetre: 300 dpi
    strips.unit = RESUNIT_CENTIMETER;
    auto bitmap = readBack("strips.tif", strips);
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(pixels(*bitmap), strips.pixels);
    EXPECT_NEAR(bitmap->getXDPI(), 300.0, 0.01);

    TiffSample tiles{40, 35, 3, PHOTOMETRIC_RGB, 0, pattern(40, 35, 3, 5)};
    tiles.tile = 16;
    tiles.resolution = 150;
    bitmap = readBack("tiles.tif", tiles);
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(pixels(*bitmap), tiles.pixels);
    EXPECT_EQ(bitmap->getYDPI(), 150.0);

    TiffSample grey{5, 6, 1, PHOTOMETRIC_MINISBLACK, 0, pattern(5, 6, 1)};
    bitmap = readBack("grey.tif", grey);
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(pixels(*bitmap), asRgb(grey.pixels, 1));
    EXPECT_EQ(bitmap->getXDPI(), 72.0);
}

TEST_F(ABitmapFileReaderTest, TiffAlphaBecomesTheMaskWithUnassociatedColour)
{
    const Bytes rgba = {200, 100, 50, 255, 200, 100, 50, 128, 200, 100, 50, 0, 10, 20, 30, 64};
    for (uint16_t extra : {uint16_t(EXTRASAMPLE_UNASSALPHA), uint16_t(EXTRASAMPLE_ASSOCALPHA)}) {
        TiffSample sample{4, 1, 4, PHOTOMETRIC_RGB, extra, rgba};
        if (extra == EXTRASAMPLE_ASSOCALPHA) {
            // The file holds colour already multiplied by alpha.
            for (size_t i = 0; i < rgba.size(); i += 4)
                for (int c = 0; c < 3; ++c)
                    sample.pixels[i + c] = uint8_t((rgba[i + c] * rgba[i + 3] + 127) / 255);
        }
        auto bitmap = readBack("rgba.tif", sample);
        ASSERT_TRUE(bitmap);
        EXPECT_EQ(maskOf(*bitmap), (Bytes{255, 128, 0, 64}));
        const Bytes rgb = pixels(*bitmap);
        // Opaque pixels exact; half and quarter covered ones within the rounding of
        // the multiplication; fully transparent ones carry no colour.
        EXPECT_EQ(Bytes(rgb.begin(), rgb.begin() + 3), (Bytes{200, 100, 50}));
        EXPECT_LE(maxDifference(Bytes(rgb.begin() + 3, rgb.begin() + 6), {200, 100, 50}), 2);
        EXPECT_EQ(Bytes(rgb.begin() + 6, rgb.begin() + 9), (Bytes{0, 0, 0}));
        EXPECT_LE(maxDifference(Bytes(rgb.begin() + 9, rgb.end()), {10, 20, 30}), 4);
    }
}

// --- Damaged, foreign and oversized files
// ----------------------------------------------------

TEST_F(ABitmapFileReaderTest, TruncatedAndCorruptFilesFailWithTheirNameAndAReason)
{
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
        // A JPEG decoder may paint over damaged entropy data; whatever it gives, it
        // must not crash, and a failure must say why.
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

TEST_F(ABitmapFileReaderTest, OversizedHeadersAreRefusedBeforeThePixelsAreRead)
{
    // Headers alone: a reader that allocated or decoded first would fail
    // differently.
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

TEST_F(ABitmapFileReaderTest, MemoryReadsMatchFileReadsAndFormatsAreKnownByTheirBytes)
{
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
