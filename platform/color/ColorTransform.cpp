/*
 * Maps each pixel Layout to a LittleCMS pixel format and to the profile space it needs. create()
 * checks both profiles against their layouts before asking LittleCMS for a transform. For 8-bit
 * RGB to CMYK, it makes a 16-bit transform that fills an RgbLookupCube, and convert() then answers
 * from the cube instead. The kIntents table serves create(), parseIntent() and intentName() alike.
 */
#include "color/ColorTransform.h"

#include "color/ColorProfile.h"
#include "color/RgbLookupCube.h"

#include <lcms2.h>

#include <cctype>

namespace {

// The return after the switch is reached only by a value outside the six members.
cmsUInt32Number formatOf(ColorTransform::Layout layout)
{
    switch (layout) {
    case ColorTransform::Layout::Rgb:
        return TYPE_RGB_8;
    case ColorTransform::Layout::Cmyk:
        return TYPE_CMYK_8;
    case ColorTransform::Layout::InvertedCmyk:
        return TYPE_CMYK_8_REV;
    case ColorTransform::Layout::Gray:
        return TYPE_GRAY_8;
    case ColorTransform::Layout::Rgb16:
        return TYPE_RGB_16;
    case ColorTransform::Layout::Gray16:
        return TYPE_GRAY_16;
    }
    return TYPE_RGB_8;
}

// Gives the profile space a layout needs; create() compares it with each profile's own space.
ColorProfile::Space spaceOf(ColorTransform::Layout layout)
{
    switch (layout) {
    case ColorTransform::Layout::Rgb:
    case ColorTransform::Layout::Rgb16:
        return ColorProfile::Space::Rgb;
    case ColorTransform::Layout::Cmyk:
    case ColorTransform::Layout::InvertedCmyk:
        return ColorProfile::Space::Cmyk;
    case ColorTransform::Layout::Gray:
    case ColorTransform::Layout::Gray16:
        return ColorProfile::Space::Gray;
    }
    return ColorProfile::Space::Other;
}

// Words for create()'s failure message.
const char* spaceName(ColorProfile::Space space)
{
    switch (space) {
    case ColorProfile::Space::Rgb:
        return "RGB";
    case ColorProfile::Space::Cmyk:
        return "CMYK";
    case ColorProfile::Space::Gray:
        return "grey";
    case ColorProfile::Space::Other:
        break;
    }
    return "another colour space";
}

struct IntentName {
    ColorTransform::Intent intent;
    const char* name;
    cmsUInt32Number lcms;
};

// Kept in the Intent enum's order: create() and intentName() index it by int(intent), so an entry
// out of place gives the wrong intent or name.
constexpr IntentName kIntents[] = {
    {ColorTransform::Intent::Perceptual, "perceptual", INTENT_PERCEPTUAL},
    {ColorTransform::Intent::RelativeColorimetric, "relative", INTENT_RELATIVE_COLORIMETRIC},
    {ColorTransform::Intent::Saturation, "saturation", INTENT_SATURATION},
    {ColorTransform::Intent::AbsoluteColorimetric, "absolute", INTENT_ABSOLUTE_COLORIMETRIC},
};

}  // namespace

ColorTransform::ColorTransform(void* handle) : m_handle(handle) {}

ColorTransform::~ColorTransform()
{
    cmsDeleteTransform(static_cast<cmsHTRANSFORM>(m_handle));
}

gxv::Expected<std::unique_ptr<ColorTransform>> ColorTransform::create(const ColorProfile& from,
                                                                      Layout fromLayout,
                                                                      const ColorProfile& to, Layout toLayout,
                                                                      Intent intent)
{
    // For example, the built-in sRGB profile given Layout::Cmyk fails here, before LittleCMS is
    // asked to join anything.
    if (from.space() != spaceOf(fromLayout) || to.space() != spaceOf(toLayout)) {
        return gxv::Status::failure(std::string("a ") + spaceName(from.space()) +
                                    " profile cannot convert to a " + spaceName(to.space()) +
                                    " profile here");
    }
    cmsUInt32Number flags = 0;
    // Only relative colorimetric compensates the black point; the other three intents pass no such
    // flag.
    if (intent == Intent::RelativeColorimetric)
        flags |= cmsFLAGS_BLACKPOINTCOMPENSATION;
    // One grey byte has 256 values, converted once each: LittleCMS's usual shortcut through a
    // table of 16-bit samples costs up to ten levels in the darks of a linear grey. Its shortcut
    // for 16-bit sources, a coarse grid of the conversion, costs as much in the darks of a linear
    // RGB; those pictures are rare enough to take the exact road.
    const bool wide = fromLayout == Layout::Rgb16 || fromLayout == Layout::Gray16;
    if (fromLayout == Layout::Gray || wide)
        flags |= cmsFLAGS_NOOPTIMIZE;

    // RGB to CMYK reads a cube of the conversion; LittleCMS fills it once, at 16 bits.
    const bool cube = fromLayout == Layout::Rgb && toLayout == Layout::Cmyk;
    // With the cube, this 16-bit RGB to 16-bit CMYK transform is used only to fill it; convert()
    // never hands it 8-bit rows.
    cmsHTRANSFORM handle =
        cmsCreateTransform(static_cast<cmsHPROFILE>(from.handle()), cube ? TYPE_RGB_16 : formatOf(fromLayout),
                           static_cast<cmsHPROFILE>(to.handle()), cube ? TYPE_CMYK_16 : formatOf(toLayout),
                           kIntents[int(intent)].lcms, flags);
    if (!handle) {
        return gxv::Status::failure("the colour profiles cannot be joined for a conversion");
    }
    std::unique_ptr<ColorTransform> transform(new ColorTransform(handle));
    // Four output channels, for CMYK; RgbLookupCube calls the filler in its constructor with every
    // node's 16-bit RGB levels.
    if (cube)
        transform->m_cube =
            std::make_unique<RgbLookupCube>(4, [handle](const uint16_t* rgb, uint16_t* out, size_t count) {
                cmsDoTransform(handle, rgb, out, cmsUInt32Number(count));
            });
    return transform;
}

void ColorTransform::convert(const uint8_t* in, uint8_t* out, size_t pixels) const
{
    // Set only for Rgb to Cmyk, so every other pair of layouts goes to LittleCMS directly.
    if (m_cube) {
        m_cube->convert(in, out, pixels);
        return;
    }
    // Callers convert a row at a time, far below LittleCMS's 32-bit pixel count.
    cmsDoTransform(static_cast<cmsHTRANSFORM>(m_handle), in, out, cmsUInt32Number(pixels));
}

int ColorTransform::bytesPerPixel(Layout layout)
{
    const cmsUInt32Number format = formatOf(layout);
    // Channels plus extra channels, times bytes per sample: TYPE_CMYK_8 gives (4 + 0) * 1 = 4, and
    // TYPE_RGB_16 gives (3 + 0) * 2 = 6.
    return int((T_CHANNELS(format) + T_EXTRA(format)) * T_BYTES(format));
}

bool ColorTransform::parseIntent(const std::string& name, Intent& intent)
{
    std::string lower;
    // Lowered through unsigned char so that bytes above 127 stay defined for tolower; "Relative"
    // thus matches "relative", while "relativecolorimetric" matches nothing.
    for (char c : name)
        lower += char(std::tolower(static_cast<unsigned char>(c)));
    for (const IntentName& entry : kIntents)
        if (lower == entry.name) {
            intent = entry.intent;
            return true;
        }
    // intent is left as the caller had it when no name matches.
    return false;
}

const char* ColorTransform::intentName(Intent intent)
{
    // Returns the same short name that parseIntent() accepts, so a name written out reads back as
    // the same intent.
    return kIntents[int(intent)].name;
}
