// Prints in the printer's colour: a CMYK press profile from the system's Ghostscript makes a
// CMYK TIFF carrying that profile, an RGB profile an RGB one, and no profile an sRGB-tagged
// print; every pixel is checked against LittleCMS converting the served rows directly. Views
// with a mask print over white, as their previews show them.
#include "doz/DozTestSupport.h"

#include <lcms2.h>

using namespace doztest;
using vx_doz::ProductionJob;
using vx_doz::ProductionParams;

namespace {

const char* const kPressProfile = "/usr/share/color/icc/ghostscript/default_cmyk.icc";
const char* const kRgbPrinterProfile = "/usr/share/color/icc/ghostscript/a98.icc";

// Every sample of the rows, in order.
std::vector<uint8_t> flat(const Rows& rows)
{
    std::vector<uint8_t> all;
    for (const auto& row : rows)
        all.insert(all.end(), row.begin(), row.end());
    return all;
}

// A package of three views of 24 x 16 whose colours sweep the RGB cube, so gamut mapping shows.
struct ColourPrint : Print {
    explicit ColourPrint(vx_doz::ImageFormat format = vx_doz::kFormatRGB, uint8_t mask = 255)
        : Print(3, 24, 16, format, [=](int v, int x, int y, int c) {
              return uint8_t(c == 0 ? x * 11 : c == 1 ? y * 17 : c == 2 ? v * 120 : mask);
          })
    {
        params = paramsOf(1.0f, 72.0f, 24.0f);
        params.SetFinalImageFullName((folder.path() / "print.tif").string());
    }
    // The sRGB rows the job serves, which the file's pixels are made from.
    std::vector<uint8_t> servedRows()
    {
        EXPECT_EQ(init(params), 0) << job.GetLastErrorText();
        return flat(rows());
    }
    // 0 when the print is written.
    int writeFile()
    {
        job.SetProductionParams(params);
        return job.WriteFinalImageToFile();
    }
    TiffFile write()
    {
        EXPECT_EQ(writeFile(), 0) << job.GetLastErrorText();
        return readTiff(params.GetFinalImageFullName());
    }

    ProductionParams params;
};

// The largest difference between two samples of a and b; 256 when their sizes differ.
inline int worstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    int worst = a.size() == b.size() ? 0 : 256;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        worst = std::max(worst, std::abs(int(a[i]) - int(b[i])));
    return worst;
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

// Without a profile the print is the served rows, tagged sRGB.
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
                 {kRgbPrinterProfile, ColorTransform::Intent::Saturation, INTENT_SATURATION, 0, false},
                 {"", ColorTransform::Intent::Perceptual, 0, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.profile) + " " + ColorTransform::intentName(c.intent));
        ColourPrint print;
        print.params.SetOutputProfilePath(c.profile);
        print.params.SetRenderingIntent(c.intent);
        const TiffFile tiff = print.write();
        EXPECT_EQ(std::tuple(tiff.samples, tiff.photometric, tiff.extraSample),
                  std::tuple(c.cmyk ? 4 : 3, c.cmyk ? PHOTOMETRIC_SEPARATED : PHOTOMETRIC_RGB, 0));
        EXPECT_TRUE(!c.cmyk || tiff.inkSet == INKSET_CMYK);
        if (!*c.profile) {
            EXPECT_TRUE(flat(tiff.rows) == print.servedRows());
            cmsHPROFILE tagged = cmsOpenProfileFromMem(tiff.icc.data(), cmsUInt32Number(tiff.icc.size()));
            ASSERT_NE(tagged, nullptr);
            char description[128] = {};
            cmsGetProfileInfoASCII(tagged, cmsInfoDescription, "en", "US", description, sizeof description);
            EXPECT_NE(std::string(description).find("sRGB"), std::string::npos) << description;
            cmsCloseProfile(tagged);
            continue;
        }
        EXPECT_EQ(std::string(tiff.icc.begin(), tiff.icc.end()), readText(c.profile));
        const std::vector<uint8_t> expected = throughLcms(
            print.servedRows(), c.profile, c.cmyk ? TYPE_CMYK_8 : TYPE_RGB_8, c.lcmsIntent, c.lcmsFlags);
        // CMYK goes through a lookup cube on LittleCMS's own grid, rounded apart by a level at most.
        EXPECT_LE(worstDifference(flat(tiff.rows), expected), c.cmyk ? 1 : 0)
            << "pixels differ from LittleCMS's conversion";
    }
}

TEST(PrintColour, UnusableProfilesFailWithTheirNameAndLeaveNoFile)
{
    TempFolder scratch;
    const std::string notProfile = (scratch.path() / "notes.icc").string();
    writeText(notProfile, std::string(400, 'x'));
    for (std::string path : {(scratch.path() / "missing.icc").string(), notProfile,
                             std::string("/usr/share/color/icc/ghostscript/default_gray.icc")}) {
        ColourPrint print;
        print.params.SetOutputProfilePath(path);
        EXPECT_NE(print.writeFile(), 0);
        EXPECT_NE(print.job.GetLastErrorText().find(path), std::string::npos) << print.job.GetLastErrorText();
        EXPECT_FALSE(fs::exists(print.params.GetFinalImageFullName()));
    }
}

TEST(PrintColour, MaskedViewsPrintOverWhite)
{
    for (const int mask : {0, 128, 255}) {
        SCOPED_TRACE("mask " + std::to_string(mask));
        ColourPrint masked(vx_doz::kFormatRGBMask, uint8_t(mask));
        ColourPrint plain;
        std::vector<uint8_t> expected = plain.servedRows();
        // The same views as if blended over white paper before printing.
        for (uint8_t& sample : expected)
            sample = uint8_t((sample * mask + 255 * (255 - mask) + 127) / 255);
        // Blending before or after the interlacer's resampling differs by rounding only; a
        // transparent view prints white.
        EXPECT_LE(worstDifference(flat(masked.write().rows), expected), mask == 0 ? 0 : 1);
    }
}
