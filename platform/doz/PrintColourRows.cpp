#include "doz/PrintColourRows.h"

#include "color/ColorProfile.h"
#include "color/ColorTransform.h"

namespace vx_doz {

PrintColourRows::~PrintColourRows() = default;

std::unique_ptr<PrintColourRows> PrintColourRows::create(RowSource& source, const ProductionParams& params,
                                                         std::string& why)
{
    std::unique_ptr<PrintColourRows> rows(new PrintColourRows(source));
    auto srgb = ColorProfile::srgb();
    const std::string& path = params.GetOutputProfilePath();
    if (path.empty()) {
        rows->profile_ = srgb->bytes();
        return rows;
    }
    auto printer = ColorProfile::fromFile(path, why);
    if (!printer) {
        why = "the printer profile " + why;
        return nullptr;
    }
    const ColorProfile::Space space = printer->space();
    if (space != ColorProfile::Space::Rgb && space != ColorProfile::Space::Cmyk) {
        why = "the printer profile " + path + " is neither an RGB nor a CMYK profile";
        return nullptr;
    }
    rows->cmyk_ = space == ColorProfile::Space::Cmyk;
    rows->transform_ =
        ColorTransform::create(*srgb, ColorTransform::Layout::Rgb, *printer,
                               rows->cmyk_ ? ColorTransform::Layout::Cmyk : ColorTransform::Layout::Rgb,
                               params.GetRenderingIntent(), why);
    if (!rows->transform_) {
        why = "the printer profile " + path + ": " + why;
        return nullptr;
    }
    rows->profile_ = printer->bytes();
    return rows;
}

VxStatus PrintColourRows::readRow(int y, uint8_t* out)
{
    if (!transform_)
        return source_.readRow(y, out);
    rgb_.resize(source_.rowBytes());
    if (VxStatus status = source_.readRow(y, rgb_.data()))
        return status;
    transform_->convert(rgb_.data(), out, size_t(width()));
    return kVxOk;
}

}  // namespace vx_doz
