// RGB to CMYK goes through a cube rather than through LittleCMS pixel by pixel: over the whole
// RGB cube, for the intents a press print uses, it must stay within one level of LittleCMS's
// own 8-bit conversion, white and black included.
#include "color/ColorProfile.h"
#include "color/ColorTransform.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace {

// The test skips, rather than fails, when this profile is not installed.
const char* const kPressProfile = "/usr/share/color/icc/ghostscript/default_cmyk.icc";

// Every third level on each axis, and 255.
std::vector<uint8_t> latticeColours()
{
    std::vector<uint8_t> rgb;
    // Stepping by three from 0 reaches 252, then min clamps the next step to 255, and after 255
    // the level jumps to 256 to end the loop. Each axis therefore has 86 levels, so the lattice
    // holds 86³ = 636056 colours, corners included.
    for (int r = 0; r < 256; r = r == 255 ? 256 : std::min(r + 3, 255))
        for (int g = 0; g < 256; g = g == 255 ? 256 : std::min(g + 3, 255))
            for (int b = 0; b < 256; b = b == 255 ? 256 : std::min(b + 3, 255))
                rgb.insert(rgb.end(), {uint8_t(r), uint8_t(g), uint8_t(b)});
    return rgb;
}

}  // namespace

TEST(ColorTransform, PressConversionStaysWithinALevelOfLittleCms)
{
    if (!std::filesystem::exists(kPressProfile))
        GTEST_SKIP() << kPressProfile << " is not installed (package libgs-common)";
    // Each case pairs a ColorTransform intent with the LittleCMS intent and flags it is compared
    // against. Relative colorimetric is compared with black point compensation on.
    struct Case {
        ColorTransform::Intent intent;
        cmsUInt32Number lcmsIntent;
        cmsUInt32Number lcmsFlags;
    } cases[] = {
        {ColorTransform::Intent::Perceptual, INTENT_PERCEPTUAL, 0},
        {ColorTransform::Intent::RelativeColorimetric, INTENT_RELATIVE_COLORIMETRIC,
         cmsFLAGS_BLACKPOINTCOMPENSATION},
    };
    const std::vector<uint8_t> rgb = latticeColours();
    // The input has three bytes per pixel, and both outputs have four ink bytes per pixel.
    const size_t pixels = rgb.size() / 3;
    for (const Case& c : cases) {
        // Any failure inside the loop is labelled with the intent's name.
        SCOPED_TRACE(ColorTransform::intentName(c.intent));
        std::string why;
        auto press = ColorProfile::fromFile(kPressProfile, why);
        ASSERT_TRUE(press) << why;
        auto transform = ColorTransform::create(*ColorProfile::srgb(), ColorTransform::Layout::Rgb, *press,
                                                ColorTransform::Layout::Cmyk, c.intent, why);
        ASSERT_TRUE(transform) << why;
        std::vector<uint8_t> got(pixels * 4);
        transform->convert(rgb.data(), got.data(), pixels);

        // The reference is LittleCMS's own 8-bit sRGB-to-press transform with the case's intent
        // and flags. It is freed before the comparison.
        cmsHPROFILE srgb = cmsCreate_sRGBProfile();
        cmsHPROFILE printer = cmsOpenProfileFromFile(kPressProfile, "r");
        cmsHTRANSFORM lcms =
            cmsCreateTransform(srgb, TYPE_RGB_8, printer, TYPE_CMYK_8, c.lcmsIntent, c.lcmsFlags);
        std::vector<uint8_t> expected(pixels * 4);
        cmsDoTransform(lcms, rgb.data(), expected.data(), cmsUInt32Number(pixels));
        cmsDeleteTransform(lcms);
        cmsCloseProfile(printer);
        cmsCloseProfile(srgb);

        // i counts ink bytes, so i / 4 is the pixel and i / 4 * 3 is its first RGB byte. For
        // example, i = 9 is ink 1 of pixel 2, reported from rgb[6..8].
        for (size_t i = 0; i < got.size(); ++i)
            ASSERT_LE(std::abs(int(got[i]) - int(expected[i])), 1)
                << "colour " << int(rgb[i / 4 * 3]) << "," << int(rgb[i / 4 * 3 + 1]) << ","
                << int(rgb[i / 4 * 3 + 2]) << " ink " << i % 4;
    }
}
