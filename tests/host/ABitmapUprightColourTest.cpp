// Pictures as cameras and colour tools leave them: every EXIF and TIFF orientation, embedded
// ICC profiles made here with LittleCMS, and TIFF files of several pages. The expected pixels
// are worked out here from the orientation's own definition and from LittleCMS directly.
#include "host/formats/ABitmapFileReader.h"

#include "HostObjTestSupport.h"
#include "PictureSamples.h"

#include <gtest/gtest.h>

#include <lcms2.h>
#include <libexif/exif-data.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

using namespace samples;

// Stored pixels: 16-pixel flat blocks of distinct colours, 3 blocks across and 2 down, which
// every orientation sends to a different picture.
constexpr int kBlock = 16;
constexpr int kStoredW = 3 * kBlock;
constexpr int kStoredH = 2 * kBlock;

Bytes blocks()
{
    static const uint8_t colours[6][3] = {{230, 30, 30},  {30, 200, 40},  {40, 60, 220},
                                          {240, 220, 40}, {30, 210, 220}, {120, 40, 150}};
    Bytes out;
    for (int y = 0; y < kStoredH; ++y)
        for (int x = 0; x < kStoredW; ++x) {
            const uint8_t* c = colours[(y / kBlock) * 3 + x / kBlock];
            out.insert(out.end(), c, c + 3);
        }
    return out;
}

// The orientation tag says along which side of the upright picture the stored first row lies,
// and along which side the stored first column lies.
struct Sides {
    char firstRow;  // 'T'op, 'B'ottom, 'L'eft, 'R'ight
    char firstColumn;
};
constexpr Sides kSides[9] = {{},         {'T', 'L'}, {'T', 'R'}, {'B', 'R'}, {'B', 'L'},
                             {'L', 'T'}, {'R', 'T'}, {'R', 'B'}, {'L', 'B'}};

Bytes upright(const Bytes& stored, int w, int h, int orientation, int& uw, int& uh)
{
    const Sides sides = kSides[orientation];
    const bool rowsAcross = sides.firstRow == 'T' || sides.firstRow == 'B';
    uw = rowsAcross ? w : h;
    uh = rowsAcross ? h : w;
    Bytes out(stored.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int ux, uy;
            if (rowsAcross) {
                uy = sides.firstRow == 'T' ? y : uh - 1 - y;
                ux = sides.firstColumn == 'L' ? x : uw - 1 - x;
            } else {
                ux = sides.firstRow == 'L' ? y : uw - 1 - y;
                uy = sides.firstColumn == 'T' ? x : uh - 1 - x;
            }
            for (int c = 0; c < 3; ++c)
                out[(size_t(uy) * uw + ux) * 3 + c] = stored[(size_t(y) * w + x) * 3 + c];
        }
    return out;
}

// An EXIF block holding only the orientation, in either byte order, "Exif\0\0" first.
Bytes exifWithOrientation(int orientation, ExifByteOrder order)
{
    ExifData* exif = exif_data_new();
    exif_data_set_byte_order(exif, order);
    ExifEntry* entry = exif_entry_new();
    exif_content_add_entry(exif->ifd[EXIF_IFD_0], entry);
    exif_entry_initialize(entry, EXIF_TAG_ORIENTATION);
    exif_set_short(entry->data, order, ExifShort(orientation));
    unsigned char* data = nullptr;
    unsigned int size = 0;
    exif_data_save_data(exif, &data, &size);
    Bytes out(data, data + size);
    std::free(data);
    exif_entry_unref(entry);
    exif_data_unref(exif);
    return out;
}

Bytes savedProfile(cmsHPROFILE profile)
{
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(profile, nullptr, &size);
    Bytes out(size);
    cmsSaveProfileToMem(profile, out.data(), &size);
    cmsCloseProfile(profile);
    return out;
}

// An RGB profile unlike sRGB: wide primaries and gamma 1.8, as a ProPhoto-like working space.
Bytes wideGamutProfile()
{
    cmsCIExyY white;
    cmsWhitePointFromTemp(&white, 5000);
    const cmsCIExyYTRIPLE primaries = {{0.7347, 0.2653, 1.0}, {0.1596, 0.8404, 1.0}, {0.0366, 0.0001, 1.0}};
    cmsToneCurve* gamma = cmsBuildGamma(nullptr, 1.8);
    cmsToneCurve* curves[3] = {gamma, gamma, gamma};
    const Bytes out = savedProfile(cmsCreateRGBProfile(&white, &primaries, curves));
    cmsFreeToneCurve(gamma);
    return out;
}

// Pixels of RGB or, with 4 samples, CMYK in the profile icc, as sRGB.
Bytes toSrgbWithLcms(const Bytes& icc, const Bytes& in, int samples = 3)
{
    cmsHPROFILE from = cmsOpenProfileFromMem(icc.data(), cmsUInt32Number(icc.size()));
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHTRANSFORM transform = cmsCreateTransform(from, samples == 4 ? TYPE_CMYK_8 : TYPE_RGB_8, srgb,
                                                 TYPE_RGB_8, INTENT_PERCEPTUAL, 0);
    Bytes out(in.size() / samples * 3);
    cmsDoTransform(transform, in.data(), out.data(), cmsUInt32Number(in.size() / samples));
    cmsDeleteTransform(transform);
    cmsCloseProfile(srgb);
    cmsCloseProfile(from);
    return out;
}

class ABitmapUprightColourTest : public ::testing::Test {
protected:
    // The pixels of the picture in path, its width and height kept in w and h.
    Bytes read(const std::string& path)
    {
        std::string error;
        auto bitmap = readFile(path, error);
        EXPECT_TRUE(bitmap) << error;
        if (!bitmap)
            return {};
        w = bitmap->getWidth();
        h = bitmap->getHeight();
        return pixels(*bitmap);
    }

    TempFolder dir;
    int w = 0, h = 0;
};

}  // namespace

TEST_F(ABitmapUprightColourTest, EveryOrientationComesUprightFromJpegTiffAndPng)
{
    const Bytes stored = blocks();
    for (const char* format : {"jpg", "tif", "png"}) {
        // The file as stored, read with no orientation, is the reference the others turn:
        // a JPEG decodes the same bytes the same way whatever its EXIF says.
        Bytes asStored;
        for (int orientation = 1; orientation <= 8; ++orientation) {
            const ExifByteOrder order = orientation % 2 ? EXIF_BYTE_ORDER_INTEL : EXIF_BYTE_ORDER_MOTOROLA;
            const std::string path = dir.str("o" + std::to_string(orientation) + "." + format);
            if (std::string(format) == "jpg") {
                JpegSample jpeg{kStoredW, kStoredH, 3, JCS_RGB, stored};
                jpeg.exif = exifWithOrientation(orientation, order);
                writeJpeg(path, jpeg);
            } else if (std::string(format) == "tif") {
                TiffSample tiff{kStoredW, kStoredH, 3, PHOTOMETRIC_RGB, 0, stored};
                tiff.orientation = orientation;
                writeTiff(path, tiff);
            } else {
                PngSample png{kStoredW, kStoredH, PNG_COLOR_TYPE_RGB, 8, stored};
                const Bytes exif = exifWithOrientation(orientation, order);
                png.exif.assign(exif.begin() + 6, exif.end());
                writePng(path, png);
            }
            const Bytes got = read(path);
            if (orientation == 1)
                asStored = std::string(format) == "jpg" ? got : stored;
            int uw = 0, uh = 0;
            const Bytes expected = upright(asStored, kStoredW, kStoredH, orientation, uw, uh);
            EXPECT_EQ(std::tuple(w, h, got), std::tuple(uw, uh, expected))
                << format << " orientation " << orientation;
        }
    }
}

TEST_F(ABitmapUprightColourTest, AnEmbeddedProfileIsConvertedToSrgbAsLittleCmsDoesIt)
{
    const Bytes icc = wideGamutProfile();
    const Bytes stored = pattern(16, 8, 3, 3);
    const Bytes expected = toSrgbWithLcms(icc, stored);
    // The profile must matter, or the test proves nothing.
    ASSERT_GT(maxDifference(expected, stored), 20);

    TiffSample tiff{16, 8, 3, PHOTOMETRIC_RGB, 0, stored};
    tiff.icc = icc;
    writeTiff(dir.str("wide.tif"), tiff);
    PngSample png{16, 8, PNG_COLOR_TYPE_RGB, 8, stored};
    png.icc = icc;
    writePng(dir.str("wide.png"), png);
    EXPECT_EQ(read(dir.str("wide.tif")), expected);
    EXPECT_EQ(read(dir.str("wide.png")), expected);

    // A JPEG: the same file without its profile decodes to the colour LittleCMS starts from.
    JpegSample jpeg{16, 8, 3, JCS_RGB, stored};
    writeJpeg(dir.str("plain.jpg"), jpeg);
    jpeg.icc = icc;
    writeJpeg(dir.str("wide.jpg"), jpeg);
    const Bytes decoded = read(dir.str("plain.jpg"));
    EXPECT_EQ(read(dir.str("wide.jpg")), toSrgbWithLcms(icc, decoded));

    // A damaged profile is no reason to refuse the picture: its colour is taken as sRGB.
    Bytes damaged = icc;
    std::fill(damaged.begin(), damaged.begin() + 40, uint8_t(0xee));
    tiff.icc = damaged;
    writeTiff(dir.str("damaged.tif"), tiff);
    EXPECT_EQ(read(dir.str("damaged.tif")), stored);
}

TEST_F(ABitmapUprightColourTest, CmykPicturesComeThroughTheirOwnProfiles)
{
    // Inks through a press profile, against LittleCMS converting the same inks; the formula
    // used without a profile is far from it.
    const Bytes press = loadBytes("/usr/share/color/icc/ghostscript/ps_cmyk.icc");
    ASSERT_FALSE(press.empty());
    const Bytes inks = pattern(16, 8, 4, 7), colour = toSrgbWithLcms(press, inks, 4);
    TiffSample cmyk{16, 8, 4, PHOTOMETRIC_SEPARATED, 0, inks};
    writeTiff(dir.str("plain-inks.tif"), cmyk);
    cmyk.icc = press;
    cmyk.orientation = ORIENTATION_BOTRIGHT;
    writeTiff(dir.str("press.tif"), cmyk);
    ASSERT_GT(maxDifference(read(dir.str("plain-inks.tif")), colour), 20);
    int uw = 0, uh = 0;
    EXPECT_EQ(read(dir.str("press.tif")), upright(colour, 16, 8, ORIENTATION_BOTRIGHT, uw, uh));

    // The same inks with an alpha sample after them, in strips, and in tiles that overhang the
    // picture turned upside down with the mask.
    Bytes inksAndAlpha, alpha;
    for (size_t i = 0; i < inks.size(); i += 4) {
        alpha.push_back(uint8_t(i % 3 ? 255 : 0));
        inksAndAlpha.insert(inksAndAlpha.end(), inks.begin() + long(i), inks.begin() + long(i) + 4);
        inksAndAlpha.push_back(alpha.back());
    }
    for (int tile : {0, 16}) {
        TiffSample withAlpha{16, 8, 5, PHOTOMETRIC_SEPARATED, EXTRASAMPLE_UNASSALPHA, inksAndAlpha};
        withAlpha.icc = cmyk.icc;
        withAlpha.tile = tile;
        withAlpha.orientation = tile ? ORIENTATION_BOTRIGHT : ORIENTATION_TOPLEFT;
        writeTiff(dir.str("alpha.tif"), withAlpha);
        std::string error;
        auto bitmap = readFile(dir.str("alpha.tif"), error);
        ASSERT_TRUE(bitmap) << error;
        EXPECT_EQ(pixels(*bitmap), tile ? upright(colour, 16, 8, ORIENTATION_BOTRIGHT, uw, uh) : colour)
            << tile;
        EXPECT_EQ(maskOf(*bitmap), tile ? Bytes(alpha.rbegin(), alpha.rend()) : alpha) << "tile " << tile;
    }
}

TEST_F(ABitmapUprightColourTest, ATiffOfSeveralPagesIsReadOnlyAtTheChosenPage)
{
    const Bytes first(4 * 4 * 3, 10), second(4 * 4 * 3, 200);
    TiffSample thumbnail{2, 2, 3, PHOTOMETRIC_RGB, 0, Bytes(12, 99)};
    thumbnail.subfileType = FILETYPE_REDUCEDIMAGE;
    writeTiffPages(dir.str("pages.tif"),
                   {{4, 4, 3, PHOTOMETRIC_RGB, 0, first}, {4, 4, 3, PHOTOMETRIC_RGB, 0, second}});
    // A thumbnail beside one picture is no second page.
    writeTiffPages(dir.str("thumb.tif"), {{4, 4, 3, PHOTOMETRIC_RGB, 0, first}, thumbnail});
    writePng(dir.str("one.png"), PngSample{4, 4, PNG_COLOR_TYPE_RGB, 8, first});

    struct Case {
        std::string name;
        Bytes pixels;        // empty: refused
        std::string reason;  // part of the refusal
    } cases[] = {{"pages.tif", {}, "holds 2 pages; choose one of pages 1 to 2 as "},
                 {"pages.tif[1]", first, ""},
                 {"pages.tif[2]", second, ""},
                 {"pages.tif[3]", {}, "no page 3; it holds pages 1 to 2"},
                 {"thumb.tif[2]", {}, "no page 2; it holds only page 1"},
                 {"one.png[2]", {}, "the PNG file has no page 2; it holds only page 1"},
                 {"one.png[1]", first, ""},
                 {"thumb.tif", first, ""}};
    for (const Case& c : cases) {
        auto bitmap = readBitmapFile(AFilePath(dir.str(c.name).c_str()));
        EXPECT_EQ(bitmap ? pixels(**bitmap) : Bytes(), c.pixels) << c.name;
        EXPECT_NE(bitmap.reason().find(c.reason), std::string::npos) << bitmap.reason();
    }
}

namespace {

// 16-bit samples big-endian, as PNG stores them, or in the machine's order, as libtiff takes them.
Bytes sampleBytes(const std::vector<uint16_t>& samples, bool bigEndian)
{
    Bytes out(samples.size() * 2);
    std::memcpy(out.data(), samples.data(), out.size());
    for (size_t i = 0; bigEndian && i < samples.size(); ++i)
        out[i * 2] = uint8_t(samples[i] >> 8), out[i * 2 + 1] = uint8_t(samples[i]);
    return out;
}

// The colour of 16-bit grey or RGB samples (an alpha after them when stride passes the colours)
// in profile icc as sRGB, converted by LittleCMS without shortcuts and in floating point.
Bytes exactSrgb(const Bytes& icc, const std::vector<uint16_t>& samples, int colours, int stride)
{
    std::vector<uint16_t> colour;
    for (size_t i = 0; i < samples.size(); i += size_t(stride))
        colour.insert(colour.end(), samples.begin() + long(i), samples.begin() + long(i) + colours);
    cmsHPROFILE from = cmsOpenProfileFromMem(icc.data(), cmsUInt32Number(icc.size()));
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHTRANSFORM transform = cmsCreateTransform(from, colours == 1 ? TYPE_GRAY_16 : TYPE_RGB_16, srgb,
                                                 TYPE_RGB_DBL, INTENT_PERCEPTUAL, cmsFLAGS_NOOPTIMIZE);
    std::vector<double> light(colour.size() / size_t(colours) * 3);
    cmsDoTransform(transform, colour.data(), light.data(), cmsUInt32Number(light.size() / 3));
    cmsDeleteTransform(transform);
    cmsCloseProfile(srgb);
    cmsCloseProfile(from);
    Bytes out;
    for (double v : light)
        out.push_back(uint8_t(std::lround(255 * std::clamp(v, 0.0, 1.0))));
    return out;
}

// A press's grey: an output profile whose curve darkens the middle tones as ink spreads.
Bytes dotGainGreyProfile()
{
    cmsToneCurve* gain = cmsBuildGamma(nullptr, 1.45);
    cmsHPROFILE grey = cmsCreateGrayProfile(cmsD50_xyY(), gain);
    cmsFreeToneCurve(gain);
    cmsSetDeviceClass(grey, cmsSigOutputClass);
    return savedProfile(grey);
}

// Linear light with Rec.2020's primaries, as high-bit renderers write it.
Bytes linearRec2020Profile()
{
    const cmsCIExyYTRIPLE primaries = {{0.708, 0.292, 1.0}, {0.170, 0.797, 1.0}, {0.131, 0.046, 1.0}};
    cmsToneCurve* linear = cmsBuildGamma(nullptr, 1.0);
    cmsToneCurve* curves[3] = {linear, linear, linear};
    cmsCIExyY d65;
    cmsWhitePointFromTemp(&d65, 6504);
    const Bytes out = savedProfile(cmsCreateRGBProfile(&d65, &primaries, curves));
    cmsFreeToneCurve(linear);
    return out;
}

}  // namespace

// 8-bit greys come in flat 8 x 8 blocks, which a JPEG at full quality gives back exactly; 16-bit
// samples hold deep shadows in fine steps, where 8 bits of a linear light lose most, then the
// whole range, with an alpha after the colour where the file has one.
TEST_F(ABitmapUprightColourTest, GreyAndSixteenBitPicturesComeThroughTheirProfileFromTheirOwnDepth)
{
    const Bytes grey = dotGainGreyProfile(), rec2020 = linearRec2020Profile();
    constexpr int kW = 24, kH = 8;
    const struct {
        const char* name;
        int colours;
        bool alpha;
    } cases[] = {{"grey.jpg", 1, false},   {"grey.png", 1, false},        {"grey.tif", 1, false},
                 {"grey16.png", 1, false}, {"grey-alpha16.tif", 1, true}, {"grey16.tif", 1, false},
                 {"rgb16.png", 3, false},  {"rgba16.png", 3, true},       {"rgb16.tif", 3, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = c.name, path = dir.str(name), format = name.substr(name.size() - 3);
        const bool wide = name.find("16") != std::string::npos;
        const int stride = c.colours + c.alpha;
        std::vector<uint16_t> samples(size_t(kW * kH * stride));
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = uint16_t(!wide                                        ? (i % kW) / 8 * 97 + 20
                                  : c.alpha && i % stride == size_t(c.colours) ? i * 9973 % 65536
                                  : i < samples.size() / 2                     ? i * 7 % 700
                                                                               : i * 2731 % 65536);
        const Bytes& icc = c.colours == 1 ? grey : rec2020;
        const Bytes narrow(samples.begin(), samples.end());
        if (format == "jpg") {
            JpegSample jpeg{kW, kH, 1, JCS_GRAYSCALE, narrow};
            jpeg.icc = icc;
            writeJpeg(path, jpeg);
        } else if (format == "png") {
            const int types[] = {0, PNG_COLOR_TYPE_GRAY, PNG_COLOR_TYPE_GRAY_ALPHA, PNG_COLOR_TYPE_RGB,
                                 PNG_COLOR_TYPE_RGB_ALPHA};
            PngSample png{kW, kH, types[stride], wide ? 16 : 8, wide ? sampleBytes(samples, true) : narrow};
            png.icc = icc;
            png.interlaced = !c.alpha;
            writePng(path, png);
        } else {
            TiffSample tiff{kW,
                            kH,
                            stride,
                            c.colours == 1 ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB,
                            uint16_t(c.alpha ? EXTRASAMPLE_UNASSALPHA : 0),
                            wide ? sampleBytes(samples, false) : narrow};
            tiff.bits = wide ? 16 : 8;
            tiff.icc = icc;
            writeTiff(path, tiff);
        }
        std::vector<uint16_t> levels = samples;
        for (uint16_t& level : levels)
            level = uint16_t(wide ? level : level * 257);
        std::string error;
        auto bitmap = readFile(path, error);
        ASSERT_TRUE(bitmap) << error;
        EXPECT_LE(maxDifference(pixels(*bitmap), exactSrgb(icc, levels, c.colours, stride)), 1);
        Bytes mask;
        for (size_t i = size_t(c.colours); c.alpha && i < samples.size(); i += size_t(stride))
            mask.push_back(uint8_t((samples[i] * 255u + 32767) / 65535));
        EXPECT_EQ(maskOf(*bitmap), mask);
    }
}
