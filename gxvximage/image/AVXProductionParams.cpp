// The print settings record and its two conversions with the library's parameters.
#include "image/AVXProductionParams.h"

#include "doz/ProductionParams.h"

#include <cmath>
#include <cstdio>

namespace {

// Closer than this, two settings print the same.
constexpr double kSameValue = 1e-5;

bool isSame(double a, double b)
{
    return std::fabs(a - b) < kSameValue;
}

// The value as the package will hold it.
bool isPositiveStored(double value)
{
    const float stored = static_cast<float>(value);
    return std::isfinite(stored) && stored > 0.0f;
}

std::string describe(const char* what, double value, const char* unit)
{
    char text[160];
    std::snprintf(text, sizeof text, "%s must be a positive number of %s, not %g", what, unit, value);
    return text;
}

}  // namespace

void AVXProductionParams::copyTo(vx_doz::ProductionParams& params) const
{
    try {
        params.SetWidthInches(static_cast<float>(m_width));
        params.SetLpi(static_cast<float>(m_lpi));
        params.SetDpi(static_cast<float>(m_dpi));
        params.SetDoRotate(m_rotate != 0);
        params.SetDoHorizontalFlip(m_horizontalFlip != 0);
        params.SetFinalImageFullName(m_finalImageFullName.str());
        params.SetFilter(m_filter);
        params.SetMarks(m_marks);
        params.SetMarksHeight(static_cast<float>(m_marksHeight));
        params.SetCompression(m_compression);
        params.SetOutputProfilePath(m_outputProfile.str());
        if (m_renderingIntent >= 0 && m_renderingIntent <= 3)
            params.SetRenderingIntent(static_cast<ColorTransform::Intent>(m_renderingIntent));
    } catch (...) {
        // The settings are only as complete as the library let them be.
    }
}

void AVXProductionParams::copyFrom(const vx_doz::ProductionParams& params)
{
    try {
        m_width = params.GetWidthInches();
        m_dpi = params.GetDpi();
        m_lpi = params.GetLpi();
        m_rotate = params.DoRotate() ? 1 : 0;
        m_horizontalFlip = params.DoHorizontalFlip() ? 1 : 0;
        m_finalImageFullName = AString(params.GetFinalImageFullName());
        m_filter = params.GetFilter();
        m_marks = params.GetMarks();
        m_marksHeight = params.GetMarksHeight();
        m_compression = params.GetCompression();
        m_outputProfile = AString(params.GetOutputProfilePath());
        m_renderingIntent = static_cast<int>(params.GetRenderingIntent());
    } catch (...) {
        // Fields not read keep their values.
    }
}

bool AVXProductionParams::isUsable(std::string& why) const
{
    if (!isPositiveStored(m_width)) {
        why = describe("the print width", m_width, "inches");
        return false;
    }
    if (!isPositiveStored(m_dpi)) {
        why = describe("the printer resolution", m_dpi, "DPI");
        return false;
    }
    if (!isPositiveStored(m_lpi)) {
        why = describe("the lens pitch", m_lpi, "LPI");
        return false;
    }
    if (m_marks != vx_doz::MarkPlace::None && !isPositiveStored(m_marksHeight)) {
        why = describe("the alignment marks' height", m_marksHeight, "inches");
        return false;
    }
    if (static_cast<float>(m_lpi) > static_cast<float>(m_dpi)) {
        char text[160];
        std::snprintf(text, sizeof text,
                      "the lens pitch (%g LPI) is finer than the printer resolution (%g DPI)", m_lpi, m_dpi);
        why = text;
        return false;
    }
    return true;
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
    std::string why;
    isUsable(why);
    return why;
}

void AVXProductionParams::setPrint(double width, double dpi, double lpi, bool horizontalLenses)
{
    m_width = width;
    m_dpi = dpi;
    m_lpi = lpi;
    m_rotate = 0;
    m_horizontalFlip = horizontalLenses ? 1 : 0;
}
