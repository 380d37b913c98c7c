// Prints in the printer's colour: a CMYK press profile from the system's Ghostscript makes a
// CMYK TIFF carrying that profile, an RGB profile an RGB one, and no profile an sRGB-tagged
// print; every pixel is checked against LittleCMS converting the served rows directly. Views
// with a mask print over white, as their previews show them.
#include "DozTestSupport.h"

#include "doz/ProductionJob.h"

#include <lcms2.h>

using namespace doztest;
using vx_doz::ProductionJob;
using vx_doz::ProductionParams;
using vx_doz::ViewsPackage;

namespace {

const char* const kPressProfile = "/usr/share/color/icc/ghostscript/default_cmyk.icc";
const char* const kRgbPrinterProfile = "/usr/share/color/icc/ghostscript/a98.icc";

// A package of three views of 24 x 16 whose colours sweep the RGB cube, so gamut mapping shows.
struct ColourPackage {
    explicit ColourPackage(vx_doz::ImageFormat format = vx_doz::kFormatRGB, uint8_t mask = 255)
    {
        EXPECT_EQ(package.Create(folder.str(), "p", format), 0);
        EXPECT_EQ(package.SetSize(24, 16), 0);
        const int bpp = vx_doz::bytesPerPixel(format);
        for (int v = 0; v < 3; ++v) {
            vx_doz::VxImage* image = package.CreateImage(nullptr);
            for (int y = 0; y < 16; ++y) {
                std::vector<uint8_t> row(size_t(24 * bpp), mask);
                for (int x = 0; x < 24; ++x) {
                    row[size_t(x * bpp)] = uint8_t(x * 11);
                    row[size_t(x * bpp + 1)] = uint8_t(y * 17);
                    row[size_t(x * bpp + 2)] = uint8_t(v * 120);
                }
                EXPECT_EQ(image->WriteScanline(row.data(), y), 0);
            }
            EXPECT_EQ(image->Close(), 0);
        }
        params.SetWidthInches(1.0f);
        params.SetDpi(72.0f);
        params.SetLpi(24.0f);
        params.SetFinalImageFullName((folder.path() / "print.tif").string());
    }

    // The sRGB rows the job serves, which the file's pixels are made from.
    std::vector<uint8_t> servedRows()
    {
        ProductionJob job;
        job.SetViewsPackage(&package);
        job.SetProductionParams(params);
        EXPECT_EQ(job.InitJob(false), 0) << job.GetLastErrorText();
        std::vector<uint8_t> all;
        std::vector<uint8_t> row(size_t(job.GetScanlineSize()));
        for (int y = 0; y < job.GetFinalImageHeight(); ++y) {
            EXPECT_EQ(job.ReadScanline(y, row.data()), 0);
            all.insert(all.end(), row.begin(), row.end());
        }
        return all;
    }

    TiffFile write()
    {
        EXPECT_EQ(writeFile(), 0);
        return readTiff(params.GetFinalImageFullName());
    }
    // 0 when the print is written; the job's message otherwise.
    int writeFile(std::string* error = nullptr)
    {
        ProductionJob job;
        job.SetViewsPackage(&package);
        job.SetProductionParams(params);
        const int result = job.WriteFinalImageToFile();
        if (error)
            *error = job.GetLastErrorText();
        else
            EXPECT_EQ(result, 0) << job.GetLastErrorText();
        return result;
    }

    TempFolder folder;
    ViewsPackage package;
    ProductionParams params;
};

std::vector<uint8_t> allRows(const TiffFile& tiff)
{
    std::vector<uint8_t> all;
    for (const auto& row : tiff.rows)
        all.insert(all.end(), row.begin(), row.end());
    return all;
}

std::vector<uint8_t> throughLcms(const std::vector<uint8_t>& rgb, const std::string& profilePath,
                                 cmsUInt32Number outFormat, int intent, cmsUInt32Number flags)
{
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHPROFILE printer = cmsOpenProfileFromFile(profilePath.c_str(), "r");
    cmsHTRANSFORM transform = cmsCreateTransform(srgb, TYPE_RGB_8, printer, outFormat, intent, flags);
    const size_t pixels = rgb.size() / 3;
    std::vector<uint8_t> out(pixels * T_CHANNELS(outFormat));
    cmsDoTransform(transform, rgb.data(), out.data(), cmsUInt32Number(pixels));
    cmsDeleteTransform(transform);
    cmsCloseProfile(printer);
    cmsCloseProfile(srgb);
    return out;
}

}  // namespace

TEST(PrintColour, PrinterProfilesConvertThePrintAndTravelInTheFile)
{
    struct Case {
        const char* profile;
        ColorTransform::Intent intent;
        int lcmsIntent;
        cmsUInt32Number lcmsFlags;
        bool cmyk;
    } cases[] = {{kPressProfile, ColorTransform::Intent::Perceptual, INTENT_PERCEPTUAL, 0, true},
                 {kPressProfile, ColorTransform::Intent::RelativeColorimetric, INTENT_RELATIVE_COLORIMETRIC,
                  cmsFLAGS_BLACKPOINTCOMPENSATION, true},
                 {kRgbPrinterProfile, ColorTransform::Intent::Saturation, INTENT_SATURATION, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.profile) + " " + ColorTransform::intentName(c.intent));
        ColourPackage print;
        print.params.SetOutputProfilePath(c.profile);
        print.params.SetRenderingIntent(c.intent);
        const TiffFile tiff = print.write();
        EXPECT_EQ(std::tuple(tiff.samples, tiff.photometric, tiff.extraSample),
                  std::tuple(c.cmyk ? 4 : 3, c.cmyk ? PHOTOMETRIC_SEPARATED : PHOTOMETRIC_RGB, 0));
        EXPECT_TRUE(!c.cmyk || tiff.inkSet == INKSET_CMYK);
        EXPECT_EQ(std::string(tiff.icc.begin(), tiff.icc.end()), readText(c.profile));
        const std::vector<uint8_t> expected = throughLcms(
            print.servedRows(), c.profile, c.cmyk ? TYPE_CMYK_8 : TYPE_RGB_8, c.lcmsIntent, c.lcmsFlags);
        // CMYK goes through a lookup cube on LittleCMS's own grid, rounded apart by a level at most.
        EXPECT_LE(worstDifference(allRows(tiff), expected), c.cmyk ? 1 : 0)
            << "pixels differ from LittleCMS's conversion";
    }
}

TEST(PrintColour, WithoutAProfileThePrintIsSrgbAndSaysSo)
{
    ColourPackage print;
    const TiffFile tiff = print.write();
    EXPECT_EQ(tiff.samples, 3);
    EXPECT_TRUE(allRows(tiff) == print.servedRows());
    cmsHPROFILE tagged = cmsOpenProfileFromMem(tiff.icc.data(), cmsUInt32Number(tiff.icc.size()));
    ASSERT_NE(tagged, nullptr);
    char description[128] = {};
    cmsGetProfileInfoASCII(tagged, cmsInfoDescription, "en", "US", description, sizeof description);
    EXPECT_NE(std::string(description).find("sRGB"), std::string::npos) << description;
    cmsCloseProfile(tagged);
}

TEST(PrintColour, UnusableProfilesFailWithTheirNameAndLeaveNoFile)
{
    TempFolder scratch;
    const std::string notProfile = (scratch.path() / "notes.icc").string();
    writeText(notProfile, std::string(400, 'x'));
    for (std::string path : {(scratch.path() / "missing.icc").string(), notProfile,
                             std::string("/usr/share/color/icc/ghostscript/default_gray.icc")}) {
        ColourPackage print;
        print.params.SetOutputProfilePath(path);
        std::string error;
        EXPECT_NE(print.writeFile(&error), 0);
        EXPECT_NE(error.find(path), std::string::npos) << error;
        EXPECT_FALSE(fs::exists(print.params.GetFinalImageFullName()));
    }
}

TEST(PrintColour, MaskedViewsPrintOverWhite)
{
    for (const int mask : {0, 128, 255}) {
        SCOPED_TRACE("mask " + std::to_string(mask));
        ColourPackage masked(vx_doz::kFormatRGBMask, uint8_t(mask));
        ColourPackage plain;
        std::vector<uint8_t> expected = plain.servedRows();
        // The same views as if blended over white paper before printing.
        for (uint8_t& sample : expected)
            sample = uint8_t((sample * mask + 255 * (255 - mask) + 127) / 255);
        // Blending before or after the interlacer's resampling differs by rounding only; a
        // transparent view prints white.
        EXPECT_LE(worstDifference(allRows(masked.write()), expected), mask == 0 ? 0 : 1);
    }
}
