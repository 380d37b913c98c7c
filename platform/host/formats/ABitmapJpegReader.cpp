#include "host/formats/ABitmapJpegReader.h"

#include "host/model/ABitmap.h"

// jpeglib.h needs size_t and FILE declared before it.
#include <cstddef>
#include <cstdio>
#include <jerror.h>
#include <jpeglib.h>

#include "host/formats/ABitmapOrientation.h"

#include "color/ColorProfile.h"
#include "color/ColorTransform.h"

#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr double kCentimetresPerInch = 2.54;

// libjpeg's error manager, extended with the jump target for fatal errors and the first
// warning that says the pixels are damaged. Plain data only: it is filled from inside the
// library.
struct JpegErrors {
    jpeg_error_mgr base;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    char damage[JMSG_LENGTH_MAX];  // libjpeg's words for the first damage; empty for none
    bool multiScan;                // the file's pixels come in several scans
    bool endSeen;                  // the file ended before its end marker
};

[[noreturn]] void onJpegError(j_common_ptr cinfo)
{
    auto* errors = reinterpret_cast<JpegErrors*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, errors->message);
    std::longjmp(errors->jump, 1);
}

// libjpeg goes on past damaged data with a warning, filling what it could not decode with grey
// or with whatever the broken bits make. Those warnings mean the picture is not what was
// stored. The few that leave every pixel as stored do not count: an unknown JFIF version or
// Adobe transform code, and a damaged ICC profile (the colour is then taken as sRGB, as for any
// unusable profile). Bytes left over before the end marker mean data the decoder did not take
// for pixels, as a damaged code leaves (fill bytes of 0xff are allowed and raise no warning).
// A file that stops early warns so as soon as libjpeg reads ahead to its end; of a single
// scan, it is whole when the decoder never runs short of data for a row (which it warns of), so
// only a file of several scans, which may lack whole scans, is refused for the early end alone.
bool meansDamage(const jpeg_error_mgr& err, bool multiScan)
{
    switch (err.msg_code) {
    case JWRN_ADOBE_XFORM:
    case JWRN_JFIF_MAJOR:
    case JWRN_BOGUS_ICC:
        return false;
    case JWRN_JPEG_EOF:
        return multiScan;
    default:
        return true;
    }
}

// Warnings (level -1) are kept when they mean damage; trace messages are dropped. Nothing is
// printed.
void onJpegMessage(j_common_ptr cinfo, int level)
{
    auto* errors = reinterpret_cast<JpegErrors*>(cinfo->err);
    if (level >= 0)
        return;
    if (cinfo->err->msg_code == JWRN_JPEG_EOF)
        errors->endSeen = true;
    if (errors->damage[0] || !meansDamage(*cinfo->err, errors->multiScan))
        return;
    (*cinfo->err->format_message)(cinfo, errors->damage);
    if (!errors->damage[0])
        std::strcpy(errors->damage, "damaged data");
}

// Owns the decompressor, which may be destroyed at any stage, a failed one included.
struct JpegReadHandle {
    jpeg_decompress_struct cinfo;
    JpegErrors errors;
    JOCTET* icc = nullptr;  // the embedded profile, malloc'ed by libjpeg
    unsigned iccSize = 0;

    JpegReadHandle()
    {
        std::memset(&cinfo, 0, sizeof cinfo);
        std::memset(&errors, 0, sizeof errors);
        cinfo.err = jpeg_std_error(&errors.base);
        errors.base.error_exit = onJpegError;
        errors.base.emit_message = onJpegMessage;
    }
    ~JpegReadHandle()
    {
        jpeg_destroy_decompress(&cinfo);
        std::free(icc);
    }
    JpegReadHandle(const JpegReadHandle&) = delete;
    JpegReadHandle& operator=(const JpegReadHandle&) = delete;
};

void readResolution(const jpeg_decompress_struct& cinfo, double& dpiX, double& dpiY)
{
    if (cinfo.density_unit == 1) {
        dpiX = cinfo.X_density;
        dpiY = cinfo.Y_density;
    } else if (cinfo.density_unit == 2) {
        dpiX = cinfo.X_density * kCentimetresPerInch;
        dpiY = cinfo.Y_density * kCentimetresPerInch;
    }
}

// CMYK samples to RGB. Adobe's files store the inks inverted (255 is no ink), which is what
// makes the plain product come out right for them.
void cmykToRgb(const uint8_t* cmyk, int width, bool inverted, uint8_t* rgb)
{
    for (int x = 0; x < width; ++x, cmyk += 4, rgb += 3) {
        const int k = inverted ? cmyk[3] : 255 - cmyk[3];
        for (int c = 0; c < 3; ++c) {
            const int v = inverted ? cmyk[c] : 255 - cmyk[c];
            rgb[c] = uint8_t((v * k + 127) / 255);
        }
    }
}

constexpr int kExifMarker = JPEG_APP0 + 1;
constexpr int kIccMarker = JPEG_APP0 + 2;

ABitmapOrientation orientationOf(const jpeg_decompress_struct& cinfo)
{
    static const char kExif[6] = {'E', 'x', 'i', 'f', 0, 0};
    for (jpeg_saved_marker_ptr m = cinfo.marker_list; m; m = m->next)
        if (m->marker == kExifMarker && m->data_length > sizeof kExif &&
            std::memcmp(m->data, kExif, sizeof kExif) == 0)
            return ABitmapOrientation::fromExif(m->data, m->data_length);
    return ABitmapOrientation(ABitmapOrientation::kUpright);
}

// A CMYK picture with its own CMYK profile goes through it to sRGB; null when it has none that
// fits, and the plain ink arithmetic applies.
std::unique_ptr<ColorTransform> cmykToSrgb(const JpegReadHandle& handle, bool inverted)
{
    if (!handle.icc)
        return nullptr;
    auto profile = ColorProfile::fromMemory(handle.icc, handle.iccSize);
    if (!profile || (*profile)->space() != ColorProfile::Space::Cmyk)
        return nullptr;
    auto srgb = ColorProfile::srgb();
    auto transform = ColorTransform::create(
        **profile, inverted ? ColorTransform::Layout::InvertedCmyk : ColorTransform::Layout::Cmyk, *srgb,
        ColorTransform::Layout::Rgb, ColorTransform::Intent::Perceptual);
    return transform ? std::move(*transform) : nullptr;
}

// Asks libjpeg for RGB, or for the inks of a CMYK picture (cmyk then true), which are
// converted here. A failure for a colour space this reader does not take.
gxv::Status chooseOutputSpace(jpeg_decompress_struct& cinfo, bool& cmyk)
{
    switch (cinfo.jpeg_color_space) {
    case JCS_GRAYSCALE:
    case JCS_YCbCr:
    case JCS_RGB:
        cinfo.out_color_space = JCS_RGB;
        cmyk = false;
        return gxv::Status::ok();
    case JCS_CMYK:
    case JCS_YCCK:
        cinfo.out_color_space = JCS_CMYK;
        cmyk = true;
        return gxv::Status::ok();
    default:
        return gxv::Status::failure("the JPEG picture's colour space is not supported");
    }
}

constexpr const char* kEndsEarly = "the file ends before the picture does";

// The picture is refused in libjpeg's own words; a file cut short says so first, as for the
// other formats.
std::string damageText(const JpegErrors& errors)
{
    return std::string(errors.endSeen ? kEndsEarly : "the picture data is damaged") + " (" + errors.damage +
           ")";
}

// Every libjpeg call that may fail runs here, after the setjmp; the objects it fills belong
// to the caller so that the jump back skips no destructor, and no object with one lives here
// across a libjpeg call.
gxv::Status decode(JpegReadHandle& handle, FILE* file, ABitmapFileReader::Canvas& canvas,
                   std::vector<uint8_t>& scratch, std::unique_ptr<ColorTransform>& inks)
{
    jpeg_decompress_struct& cinfo = handle.cinfo;
    if (setjmp(handle.errors.jump))
        return gxv::Status::failure(handle.errors.message);
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, file);
    jpeg_save_markers(&cinfo, kExifMarker, 0xffff);
    jpeg_save_markers(&cinfo, kIccMarker, 0xffff);
    jpeg_read_header(&cinfo, TRUE);
    jpeg_read_icc_profile(&cinfo, &handle.icc, &handle.iccSize);
    handle.errors.multiScan = jpeg_has_multiple_scans(&cinfo);

    bool cmyk = false;
    if (gxv::Status chosen = chooseOutputSpace(cinfo, cmyk); !chosen)
        return chosen;
    double dpiX = 0, dpiY = 0;
    readResolution(cinfo, dpiX, dpiY);
    if (gxv::Status begun = canvas.begin(cinfo.image_width, cinfo.image_height, dpiX, dpiY, false); !begun)
        return begun;
    canvas.setOrientation(orientationOf(cinfo).value());
    if (cmyk)
        inks = cmykToSrgb(handle, cinfo.saw_Adobe_marker);
    else if (handle.icc)
        canvas.setColourProfile(handle.icc, handle.iccSize);

    jpeg_start_decompress(&cinfo);
    if (int(cinfo.output_width) != canvas.width() || int(cinfo.output_height) != canvas.height() ||
        cinfo.output_components != (cmyk ? 4 : 3))
        return gxv::Status::failure("unexpected JPEG output layout");
    if (cmyk)
        scratch.resize(size_t(canvas.width()) * 4);
    while (cinfo.output_scanline < cinfo.output_height && !handle.errors.damage[0]) {
        const int y = int(cinfo.output_scanline);
        JSAMPROW row = cmyk ? scratch.data() : canvas.rgbRow(y);
        if (jpeg_read_scanlines(&cinfo, &row, 1) != 1)
            break;
        if (inks)
            inks->convert(scratch.data(), canvas.rgbRow(y), size_t(canvas.width()));
        else if (cmyk)
            cmykToRgb(scratch.data(), canvas.width(), cinfo.saw_Adobe_marker, canvas.rgbRow(y));
    }
    const bool allRowsRead = cinfo.output_scanline == cinfo.output_height;
    if (!handle.errors.damage[0] && allRowsRead)
        jpeg_finish_decompress(&cinfo);
    if (handle.errors.damage[0] || !allRowsRead)
        return gxv::Status::failure(handle.errors.damage[0] ? damageText(handle.errors) : kEndsEarly);
    return gxv::Status::ok();
}

}  // namespace

gxv::Expected<std::unique_ptr<ABitmap>> ABitmapJpegReader::read(FILE* file, const ABitmapReadLimits& limits)
{
    JpegReadHandle handle;
    ABitmapFileReader::Canvas canvas(limits);
    std::vector<uint8_t> scratch;
    std::unique_ptr<ColorTransform> inks;
    if (const gxv::Status decoded = decode(handle, file, canvas, scratch, inks); !decoded)
        return gxv::Status::failure(decoded.reason().empty() ? "the JPEG picture could not be read"
                                                             : "JPEG: " + decoded.reason());
    return canvas.take();
}
