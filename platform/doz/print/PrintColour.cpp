/*
 * Chooses the colour the print is written in, from the production parameters. With no output
 * profile the print stays sRGB and embeds the sRGB profile bytes. Otherwise the printer profile is
 * opened and kept only if it is RGB or CMYK, and a transform from sRGB is built once as a check.
 * convertIn then gives the writer a factory that makes one converter each time it is called; the
 * first converter takes over the transform built as the check.
 */
#include "doz/print/PrintColour.h"

#include "color/ColorProfile.h"
#include "color/ColorTransform.h"

namespace vx_doz {

PrintColour::~PrintColour() = default;

gxv::Expected<std::unique_ptr<PrintColour>> PrintColour::create(const ProductionParams& params)
{
    // The object is made with new rather than make_unique because the constructor is private.
    std::unique_ptr<PrintColour> colour(new PrintColour());
    colour->srgb_ = ColorProfile::srgb();
    const std::string& path = params.GetOutputProfilePath();
    if (path.empty()) {
        colour->profile_ = colour->srgb_->bytes();
        return colour;
    }
    auto opened = ColorProfile::fromFile(path);
    if (!opened)
        return gxv::Status::failure("the printer profile " + opened.reason());
    std::unique_ptr<ColorProfile> printer = std::move(*opened);
    const ColorProfile::Space space = printer->space();
    if (space != ColorProfile::Space::Rgb && space != ColorProfile::Space::Cmyk)
        return gxv::Status::failure("the printer profile " + path + " is neither an RGB nor a CMYK profile");
    colour->cmyk_ = space == ColorProfile::Space::Cmyk;
    colour->intent_ = params.GetRenderingIntent();
    colour->profile_ = printer->bytes();
    colour->printer_ = std::move(printer);
    // Made here so that a profile LittleCMS cannot join fails before any file is opened; the
    // first thread that converts then takes it.
    const auto layout = colour->cmyk_ ? ColorTransform::Layout::Cmyk : ColorTransform::Layout::Rgb;
    auto checked = ColorTransform::create(*colour->srgb_, ColorTransform::Layout::Rgb, *colour->printer_,
                                          layout, colour->intent_);
    if (!checked)
        return gxv::Status::failure("the printer profile " + path + ": " + checked.reason());
    colour->checked_ = std::move(*checked);
    return colour;
}

void PrintColour::convertIn(TiffWriter& writer)
{
    if (printer_)
        writer.setConversion(3, [this] { return makeConverter(); });
}

TiffWriter::RowConverter PrintColour::makeConverter()
{
    // Filling a transform's cube costs 15 to 20 ms, so the checked one is not made again.
    std::shared_ptr<ColorTransform> transform = std::move(checked_);
    const auto layout = cmyk_ ? ColorTransform::Layout::Cmyk : ColorTransform::Layout::Rgb;
    if (!transform) {
        auto made = ColorTransform::create(*srgb_, ColorTransform::Layout::Rgb, *printer_, layout, intent_);
        // This returns null when this thread's transform cannot be made, as the header states.
        if (!made)
            return nullptr;
        transform = std::move(*made);
    }
    // The lambda holds the transform by shared pointer, so the transform lives as long as any copy
    // of the converter.
    return
        [transform](const uint8_t* in, uint8_t* out, size_t pixels) { transform->convert(in, out, pixels); };
}

}  // namespace vx_doz
