// Pictures made here with libpng, libjpeg and libtiff themselves are read back
// into host bitmaps: pixels, masks, resolutions, and refusals of damaged or
// oversized files.
#include "host/formats/ABitmapFileReader.h"

#include "HostObjTestSupport.h"
#include "PictureSamples.h"

#include <zlib.h>

#include <algorithm>

namespace {

using namespace samples;

Bytes solidRgb(int count, Bytes rgb)
{
    Bytes out;
    for (int i = 0; i < count; ++i)
        out.insert(out.end(), rgb.begin(), rgb.end());
    return out;
}

// TIFF colour multiplied by its alpha, as associated alpha stores it.
Bytes associated(Bytes rgba)
{
    for (size_t i = 0; i < rgba.size(); i += 4)
        for (int c = 0; c < 3; ++c)
            rgba[i + c] = uint8_t((rgba[i + c] * rgba[i + 3] + 127) / 255);
    return rgba;
}

// One file a row: how it is written, the pixels, mask and resolution it must read back as, and
// how far a lossy format may stray.
struct ReadCase {
    const char* name;
    std::function<void(const std::string&)> write;
    Bytes rgb, mask;  // mask empty: a plain bitmap
    double dpi;
    int tolerance = 0;
};

template <class Sample>
std::function<void(const std::string&)> writer(Sample sample, std::function<void(Sample&)> tweak = {})
{
    if (tweak)
        tweak(sample);
    return [sample](const std::string& path) {
        if constexpr (std::is_same_v<Sample, PngSample>)
            writePng(path, sample);
        else if constexpr (std::is_same_v<Sample, JpegSample>)
            writeJpeg(path, sample);
        else
            writeTiff(path, sample);
    };
}

}  // namespace

TEST(ABitmapFileReaderTest, EveryLayoutOfEveryFormatReadsAsRgbWithItsMaskAndResolution)
{
    TempFolder dir;
    const Bytes rgba = pattern(5, 3, 4, 40),
                tiffRgba = {200, 100, 50, 255, 200, 100, 50, 128, 200, 100, 50, 0, 10, 20, 30, 64};
    // Smooth content, so the lossy round trip stays within a few levels.
    Bytes smooth;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            smooth.insert(smooth.end(), {uint8_t(x * 8), uint8_t(y * 8), uint8_t(200)});
    // libjpeg marks CMYK files as Adobe's, whose inks are stored inverted: full cyan ink is cyan.
    const Bytes cyan = solidRgb(64, {0, 255, 255, 255});
    // clang-format off
    const ReadCase cases[] = {
        {"rgb.png", writer(PngSample{7, 5, PNG_COLOR_TYPE_RGB, 8, pattern(7, 5, 3)}, {[](PngSample& s) { s.pixelsPerMetre = 11811; }}), pattern(7, 5, 3), {}, 300},
        {"grey.png", writer(PngSample{6, 4, PNG_COLOR_TYPE_GRAY, 8, pattern(6, 4, 1)}, {[](PngSample& s) { s.interlaced = true; }}), asRgb(pattern(6, 4, 1), 1), {}, 72},
        // 0x8080 is exactly 128 in 8 bits; 0xff00 is 254.0, which keeping the high byte would make 255.
        {"rgb16.png", writer(PngSample{2, 1, PNG_COLOR_TYPE_RGB, 16, {0, 0, 0xff, 0xff, 0x80, 0x80, 0x7f, 0x7f, 0xff, 0, 0x12, 0x34}}), {0, 255, 128, 127, 254, 18}, {}, 72},
        {"rgba.png", writer(PngSample{5, 3, PNG_COLOR_TYPE_RGB_ALPHA, 8, rgba}), asRgb(rgba, 4), alphaOf(rgba, 4), 72},
        {"rgba-interlaced.png", writer(PngSample{5, 3, PNG_COLOR_TYPE_RGB_ALPHA, 8, rgba}, {[](PngSample& s) { s.interlaced = true; }}), asRgb(rgba, 4), alphaOf(rgba, 4), 72},
        // Each palette index's alpha goes to the mask; index 2 has none: opaque.
        {"palette.png", writer(PngSample{4, 1, PNG_COLOR_TYPE_PALETTE, 8, {0, 1, 2, 1}}, {[](PngSample& s) { s.palette = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}}; s.trns = {0, 128}; }}), {255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 255, 0}, {0, 128, 255, 128}, 72},
        {"ga16.png", writer(PngSample{1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 16, {0x40, 0x40, 0xff, 0xff}}), {64, 64, 64}, {255}, 72},
        {"colour.jpg", writer(JpegSample{16, 16, 3, JCS_RGB, smooth, 1, 200}, {[](JpegSample& s) { s.progressive = true; }}), smooth, {}, 200, 6},
        {"grey.jpg", writer(JpegSample{8, 8, 1, JCS_GRAYSCALE, Bytes(64, 90), 2, 100}), Bytes(64 * 3, 90), {}, 254, 1},
        // Flat blocks at full quality come back exact; density without a unit is only an aspect ratio.
        {"cmyk.jpg", writer(JpegSample{8, 8, 4, JCS_CMYK, cyan}), asRgb(cyan, 4), {}, 72},
        {"strips.tif", writer(TiffSample{9, 7, 3, PHOTOMETRIC_RGB, 0, pattern(9, 7, 3)}, {[](TiffSample& s) { s.resolution = 118.11f; s.unit = RESUNIT_CENTIMETER; }}), pattern(9, 7, 3), {}, 300},
        {"tiles.tif", writer(TiffSample{40, 35, 3, PHOTOMETRIC_RGB, 0, pattern(40, 35, 3, 5)}, {[](TiffSample& s) { s.tile = 16; s.resolution = 150; }}), pattern(40, 35, 3, 5), {}, 150},
        {"grey.tif", writer(TiffSample{5, 6, 1, PHOTOMETRIC_MINISBLACK, 0, pattern(5, 6, 1)}), asRgb(pattern(5, 6, 1), 1), {}, 72},
        // Quarter covered colour within the rounding of the multiplication (the rest below).
        {"unassociated.tif", writer(TiffSample{4, 1, 4, PHOTOMETRIC_RGB, EXTRASAMPLE_UNASSALPHA, tiffRgba}), {200, 100, 50, 200, 100, 50, 0, 0, 0, 10, 20, 30}, {255, 128, 0, 64}, 72, 4},
        {"associated.tif", writer(TiffSample{4, 1, 4, PHOTOMETRIC_RGB, EXTRASAMPLE_ASSOCALPHA, associated(tiffRgba)}), {200, 100, 50, 200, 100, 50, 0, 0, 0, 10, 20, 30}, {255, 128, 0, 64}, 72, 4},
    };
    // clang-format on
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        c.write(dir.str(c.name));
        std::string error;
        auto bitmap = readFile(dir.str(c.name), error);
        ASSERT_TRUE(bitmap) << error;
        EXPECT_EQ(bitmap->getBitsPerPixel(), 24);
        EXPECT_EQ(dynamic_cast<ATransparentBitmap*>(bitmap.get()) != nullptr, !c.mask.empty());
        if (c.tolerance)
            EXPECT_LE(maxDifference(pixels(*bitmap), c.rgb), c.tolerance);
        else
            EXPECT_EQ(pixels(*bitmap), c.rgb);
        EXPECT_EQ(maskOf(*bitmap), c.mask);
        if (c.tolerance == 4) {
            // The TIFF alpha rows: opaque and transparent pixels exact, half covered within 2.
            const Bytes rgb = pixels(*bitmap);
            EXPECT_EQ(Bytes(rgb.begin(), rgb.begin() + 3), Bytes(c.rgb.begin(), c.rgb.begin() + 3));
            EXPECT_LE(maxDifference(Bytes(rgb.begin() + 3, rgb.begin() + 6),
                                    Bytes(c.rgb.begin() + 3, c.rgb.begin() + 6)),
                      2);
            EXPECT_EQ(Bytes(rgb.begin() + 6, rgb.begin() + 9), Bytes(3, 0));
        }
        EXPECT_NEAR(bitmap->getXDPI(), c.dpi, 0.01);
        EXPECT_NEAR(bitmap->getYDPI(), c.dpi, 0.01);
    }
}

// --- Damaged, foreign and oversized files
// ----------------------------------------------------

TEST(ABitmapFileReaderTest, ForeignAndOversizedFilesAreRefusedBeforeThePixelsAreRead)
{
    TempFolder dir;
    // Headers alone: a reader that allocated or decoded first would fail differently.
    PngSample wide{70000, 1, PNG_COLOR_TYPE_RGB, 8}, huge{40000, 40000, PNG_COLOR_TYPE_RGB_ALPHA, 8};
    wide.headerOnly = huge.headerOnly = true;
    writePng(dir.str("wide.png"), wide);
    writePng(dir.str("huge.png"), huge);
    // A JPEG whose frame header is patched to claim 60000 x 60000 pixels.
    writeJpeg(dir.str("small.jpg"), JpegSample{8, 8, 3, JCS_RGB, Bytes(192, 128)});
    Bytes jpeg = loadBytes(dir.str("small.jpg"));
    for (size_t i = 0; i + 8 < jpeg.size(); ++i)
        if (jpeg[i] == 0xff && jpeg[i + 1] == 0xc0) {
            jpeg[i + 5] = jpeg[i + 7] = 0xea;
            jpeg[i + 6] = jpeg[i + 8] = 0x60;
            break;
        }
    saveBytes(dir.str("huge.jpg"), jpeg);
    saveBytes(dir.str("junk.png"), Bytes{'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c'});
    saveBytes(dir.str("empty.png"), {});
    // The limits are the caller's to set.
    writeTiff(dir.str("ok.tif"), TiffSample{16, 16, 3, PHOTOMETRIC_RGB, 0, pattern(16, 16, 3)});
    ABitmapReadLimits tight;
    tight.maxSide = 8;
    // clang-format off
    const std::tuple<const char*, const char*, ABitmapReadLimits> cases[] = {
        {"wide.png", "65535 pixels a side", {}}, {"huge.png", "1024 MiB", {}}, {"huge.jpg", "60000 x 60000", {}},
        {"ok.tif", "8 pixels a side", tight}, {"junk.png", "not a PNG, JPEG or TIFF picture", {}},
        {"empty.png", "empty", {}}, {"missing.png", "missing.png", {}}};
    // clang-format on
    std::string error;
    for (const auto& [name, reason, limits] : cases) {
        EXPECT_FALSE(readFile(dir.str(name), error, limits)) << name;
        EXPECT_NE(error.find(reason), std::string::npos) << error;
    }
    EXPECT_TRUE(readFile(dir.str("ok.tif"), error));
}

namespace {

// A chunk of a PNG file from its start: its length, type and data, and the checksum over type
// and data that a damaged file no longer matches.
Bytes pngChunk(const char* type, const Bytes& data)
{
    Bytes chunk = {uint8_t(data.size() >> 24), uint8_t(data.size() >> 16), uint8_t(data.size() >> 8),
                   uint8_t(data.size())};
    chunk.insert(chunk.end(), type, type + 4);
    chunk.insert(chunk.end(), data.begin(), data.end());
    const uint32_t crc = uint32_t(crc32(0, chunk.data() + 4, uInt(chunk.size() - 4)));
    chunk.insert(chunk.end(), {uint8_t(crc >> 24), uint8_t(crc >> 16), uint8_t(crc >> 8), uint8_t(crc)});
    return chunk;
}

size_t find(const Bytes& in, const Bytes& what, size_t from = 0)
{
    const auto at = std::search(in.begin() + long(from), in.end(), what.begin(), what.end());
    return at == in.end() ? std::string::npos : size_t(at - in.begin());
}

// `count` bytes of the first JPEG stream's entropy data, evenly spread, inverted.
Bytes flipped(Bytes in, int count)
{
    const size_t first = find(in, {0xff, 0xda}) + 20, end = find(in, {0xff, 0xd9}, first);
    for (int i = 0; i < count; ++i)
        in[first + size_t(i) * ((end - first) / size_t(count))] ^= 0xff;
    return in;
}

}  // namespace

// libjpeg, libpng and libtiff read on past damaged data with a warning. A warning about the
// pixels refuses the picture in the library's words; one about what is said beside them (an
// unknown tag, a malformed time stamp, stray bytes before the end) does not.
TEST(ABitmapFileReaderTest, DamageTheDecodersWarnOfRefusesThePictureButHarmlessWarningsDoNot)
{
    TempFolder dir;
    writeJpeg(dir.str("ok.jpg"), JpegSample{150, 103, 3, JCS_RGB, pattern(150, 103, 3)});
    PngSample png{16, 16, PNG_COLOR_TYPE_RGB, 8, pattern(16, 16, 3)};
    png.pixelsPerMetre = 2835;
    writePng(dir.str("ok.png"), png);
    writeTiff(dir.str("ok.tif"), TiffSample{32, 32, 3, PHOTOMETRIC_RGB, 0, pattern(32, 32, 3)});
    TiffSample jpegTiles{32, 32, 3, PHOTOMETRIC_RGB, 0, noise(32, 32, 3)};
    jpegTiles.tile = 16;
    jpegTiles.compression = COMPRESSION_JPEG;
    writeTiff(dir.str("ok-jpeg.tif"), jpegTiles);
    const Bytes jpeg = loadBytes(dir.str("ok.jpg")), pngFile = loadBytes(dir.str("ok.png")),
                tiff = loadBytes(dir.str("ok.tif"));

    // A frame header claiming 65500 x 100 over the data of 150 x 103.
    Bytes widened = jpeg;
    const Bytes size = {0, 100, 0xff, 0xdc};
    std::copy(size.begin(), size.end(), widened.begin() + long(find(jpeg, {0xff, 0xc0}) + 5));
    // A progressive JPEG cut where its last scan starts: every row is there, without its finest
    // detail.
    JpegSample progressive{150, 103, 3, JCS_RGB, pattern(150, 103, 3)};
    progressive.progressive = true;
    writeJpeg(dir.str("progressive.jpg"), progressive);
    Bytes scans = loadBytes(dir.str("progressive.jpg"));
    const Bytes scan = {0xff, 0xda};
    scans.resize(size_t(std::find_end(scans.begin(), scans.end(), scan.begin(), scan.end()) - scans.begin()));
    // A PNG header of 12 rows over the data of 16; one with its resolution's bytes damaged.
    Bytes shortPng = pngFile;
    Bytes header(pngFile.begin() + 16, pngFile.begin() + 29);
    header[7] = 12;
    const Bytes ihdr = pngChunk("IHDR", header);
    std::copy(ihdr.begin(), ihdr.end(), shortPng.begin() + 8);
    Bytes badResolution = pngFile;
    badResolution[find(pngFile, {'p', 'H', 'Y', 's'}) + 5] ^= 1;
    // A time stamp of 3 bytes, where 7 are due.
    Bytes oddTime = pngFile;
    const Bytes time = pngChunk("tIME", {7, 1, 2});
    oddTime.insert(oddTime.begin() + 33, time.begin(), time.end());
    // Stray bytes before the end marker, and fill bytes, which are allowed; no end marker at all.
    Bytes stray = jpeg, fill = jpeg;
    stray.insert(stray.end() - 2, 64, 0);
    fill.insert(fill.end() - 2, {0xff, 0xff});
    // The orientation tag renamed to one nobody knows (65000).
    Bytes unknownTag = tiff;
    const size_t orientation = find(tiff, {0x12, 0x01, 0x03, 0x00, 0x01, 0x00});
    ASSERT_NE(orientation, std::string::npos);
    unknownTag[orientation] = 0xe8, unknownTag[orientation + 1] = 0xfd;

    struct Case {
        const char* name;
        Bytes bytes;
        const char* refusal;  // null: reads as the undamaged file ("ok" and the same extension) does
    } cases[] = {
        {"flipped.jpg", flipped(jpeg, 200), "Corrupt JPEG data"},
        {"widened.jpg", widened, "the picture data is damaged (Corrupt JPEG data"},
        {"short.png", shortPng, "the picture data is damaged (IDAT: Too much image data)"},
        {"resolution.png", badResolution, "pHYs: CRC error"},
        {"flipped-jpeg.tif", flipped(loadBytes(dir.str("ok-jpeg.tif")), 8), "JPEGLib: Corrupt JPEG data"},
        {"time.png", oddTime, nullptr},
        {"stray.jpg", stray, "extraneous bytes before marker 0xd9)"},
        {"fill.jpg", fill, nullptr},
        {"scans.jpg", scans, "the file ends before the picture does (Premature end of JPEG file)"},
        {"unended.jpg", Bytes(jpeg.begin(), jpeg.end() - 2), nullptr},
        {"unknown-tag.tif", unknownTag, nullptr},
        // Files cut in half, which the libraries themselves refuse.
        {"cut.png", Bytes(pngFile.begin(), pngFile.begin() + long(pngFile.size() / 2)), "PNG: "},
        {"cut.jpg", Bytes(jpeg.begin(), jpeg.begin() + long(jpeg.size() / 2)),
         "the file ends before the picture does"},
        {"cut.tif", Bytes(tiff.begin(), tiff.begin() + long(tiff.size() / 2)), "TIFF: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        saveBytes(dir.str(c.name), c.bytes);
        std::string error;
        auto bitmap = readFile(dir.str(c.name), error);
        if (c.refusal) {
            EXPECT_FALSE(bitmap);
            EXPECT_NE(error.find(dir.str(c.name) + ": "), std::string::npos) << error;
            EXPECT_NE(error.find(c.refusal), std::string::npos) << error;
            continue;
        }
        ASSERT_TRUE(bitmap) << error;
        std::string why;
        auto original =
            readFile(dir.str("ok" + std::string(c.name).substr(std::string(c.name).size() - 4)), why);
        ASSERT_TRUE(original) << why;
        EXPECT_EQ(pixels(*bitmap), pixels(*original));
    }
}
