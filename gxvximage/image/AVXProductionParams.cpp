// The print settings record and its two conversions with the library's parameters.
#include "image/AVXProductionParams.h"

#include "doz/base/ProductionParams.h"
#include "doz/print/ProductionJob.h"
#include "status/Status.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace {

// Closer than this, two settings print the same.
constexpr double kSameValue = 1e-5;

bool isSame(double a, double b)
{
    return std::fabs(a - b) < kSameValue;
}

// A value the package keeps in single precision, as the user typed it: the shortest decimal
// that stores as the same float (40.2, not 40.20000076293945), so dialogs and pages show it so.
double asTyped(double stored)
{
    char text[32];
    // Exact: the package gave back a value it holds as a float.
    const auto [end, error] = std::to_chars(text, text + sizeof text - 1, static_cast<float>(stored));
    if (error != std::errc())
        return stored;
    *end = '\0';
    return std::strtod(text, nullptr);
}

}  // namespace

gxv::Status AVXProductionParams::copyTo(vx_doz::ProductionParams& params) const
{
    try {
        params.SetWidthInches(m_width);
        params.SetLpi(m_lpi);
        params.SetDpi(m_dpi);
        params.SetDoRotate(m_rotate != 0);
        params.SetDoHorizontalFlip(m_horizontalFlip != 0);
        params.SetFinalImageFullName(m_finalImageFullName.str());
        params.SetFilter(m_filter);
        params.SetMarks(m_marks);
        params.SetMarksHeight(m_marksHeight);
        params.SetCompression(m_compression);
        params.SetOutputProfilePath(m_outputProfile.str());
        if (m_renderingIntent >= 0 && m_renderingIntent <= 3)
            params.SetRenderingIntent(static_cast<ColorTransform::Intent>(m_renderingIntent));
    } catch (...) {
        return gxv::Status::failure("the library did not take the print settings: " +
                                    gxv::currentExceptionReason());
    }
    return {};
}

gxv::Status AVXProductionParams::copyFrom(const vx_doz::ProductionParams& params)
{
    try {
        m_width = asTyped(params.GetWidthInches());
        m_dpi = asTyped(params.GetDpi());
        m_lpi = asTyped(params.GetLpi());
        m_rotate = params.DoRotate() ? 1 : 0;
        m_horizontalFlip = params.DoHorizontalFlip() ? 1 : 0;
        m_finalImageFullName = AString(params.GetFinalImageFullName());
        m_filter = params.GetFilter();
        m_marks = params.GetMarks();
        m_marksHeight = asTyped(params.GetMarksHeight());
        m_compression = params.GetCompression();
        m_outputProfile = AString(params.GetOutputProfilePath());
        m_renderingIntent = static_cast<int>(params.GetRenderingIntent());
    } catch (...) {
        return gxv::Status::failure("the library did not give the print settings: " +
                                    gxv::currentExceptionReason());
    }
    return {};
}

gxv::Status AVXProductionParams::usable() const
{
    // Judged on the values as the package will hold them, by the library that prints them.
    vx_doz::ProductionParams stored;
    if (gxv::Status copied = copyTo(stored); !copied)
        return copied;
    const std::string why = vx_doz::ProductionJob::WhyUnusable(stored);
    return why.empty() ? gxv::Status() : gxv::Status::failure(why);
}

bool AVXProductionParams::operator==(const AVXProductionParams& other) const
{
    return isSame(m_width, other.m_width) && isSame(m_dpi, other.m_dpi) && isSame(m_lpi, other.m_lpi) &&
           m_rotate == other.m_rotate && m_horizontalFlip == other.m_horizontalFlip &&
           m_filter == other.m_filter && m_marks == other.m_marks &&
           (m_marks == vx_doz::MarkPlace::None || isSame(m_marksHeight, other.m_marksHeight)) &&
           m_outputProfile == other.m_outputProfile && m_renderingIntent == other.m_renderingIntent;
}

std::string AVXProductionParams::whyUnusable() const
{
    return usable().reason();
}

void AVXProductionParams::setPrint(double width, double dpi, double lpi, bool horizontalLenses)
{
    m_width = width;
    m_dpi = dpi;
    m_lpi = lpi;
    m_rotate = 0;
    m_horizontalFlip = horizontalLenses ? 1 : 0;
}
