// ColorTransform: converts rows of 8-bit pixels from one ICC profile to another with a
// rendering intent, through LittleCMS. Pictures with an embedded profile come to sRGB with
// one; a print goes from sRGB to the printer's profile with one, row by row as it is written.
// Rows may come in any order, from one thread at a time. RGB to CMYK goes through a lookup
// cube that LittleCMS fills once (RgbLookupCube): LittleCMS alone converts it several times
// slower than a print is interlaced.
#pragma once

#include "status/Expected.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class ColorProfile;
class RgbLookupCube;

class ColorTransform {
public:
    // How colours the destination cannot show are brought into it. Relative colorimetric
    // compensates the black point, as print shops expect.
    enum class Intent {
        Perceptual,
        RelativeColorimetric,
        Saturation,
        AbsoluteColorimetric
    };
    // The layouts of a pixel: RGB, CMYK with 0 as no ink, CMYK stored inverted (255 as no ink,
    // as Adobe's JPEG files hold it), and one grey byte; then RGB and grey of 16-bit samples in
    // the machine's byte order, as 16-bit pictures hold them.
    enum class Layout {
        Rgb,
        Cmyk,
        InvertedCmyk,
        Gray,
        Rgb16,
        Gray16
    };

    ~ColorTransform();
    ColorTransform(const ColorTransform&) = delete;
    ColorTransform& operator=(const ColorTransform&) = delete;

    // Fails with the reason when the layouts do not fit the profiles' spaces or LittleCMS
    // cannot join the two profiles.
    static gxv::Expected<std::unique_ptr<ColorTransform>> create(const ColorProfile& from, Layout fromLayout,
                                                                 const ColorProfile& to, Layout toLayout,
                                                                 Intent intent);

    // Converts `pixels` pixels (a row: fewer than 2^32) from `in` to `out`; they may be the
    // same buffer when the two layouts have the same size. Grey and 16-bit sources are converted
    // exactly and slowly: callers of grey convert its levels once and look pixels up.
    void convert(const uint8_t* in, uint8_t* out, size_t pixels) const;

    // Bytes a pixel of the layout takes.
    static int bytesPerPixel(Layout layout);
    // The intent a user names: "perceptual", "relative", "saturation" or "absolute" (case
    // ignored); false for any other name.
    static bool parseIntent(const std::string& name, Intent& intent);
    static const char* intentName(Intent intent);

private:
    explicit ColorTransform(void* handle);

    void* m_handle;                         // cmsHTRANSFORM, owned
    std::unique_ptr<RgbLookupCube> m_cube;  // RGB to CMYK only
};
