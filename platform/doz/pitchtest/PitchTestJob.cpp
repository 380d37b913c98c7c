/*
 * Checks the pitch test settings, works out the print's size in pixels against the size limits,
 * builds one strip per LPI value with a rounded label, and streams the rows through TiffWriter.
 * makeStrips fixes each strip's LPI and label before PitchTestRows draws anything, so the label
 * and the lines agree. writeRows turns the writer's status into a message and passes progress on
 * to the caller's hook only when the percent changes.
 */
#include "doz/pitchtest/PitchTestJob.h"

#include "doz/pitchtest/PitchTestRows.h"
#include "doz/tiff/TiffWriter.h"

#include <cmath>
#include <cstdio>

namespace vx_doz {

namespace {

// Cap on label decimals; decimalsOf returns this when no smaller count fits the value.
constexpr int kMaxLabelDecimals = 6;

// Also refuses NaN and infinities, which a plain `> 0` test would let through only for +inf.
bool isPositive(double value)
{
    return std::isfinite(value) && value > 0.0;
}

// %g keeps messages short, e.g. 600 rather than 600.000000.
std::string number(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// Fewest decimals that write `value` as the user typed it. The one-value setters take floats,
// so 14.95 may arrive as 14.9499998...; a tolerance of a few float steps absorbs that.
int decimalsOf(double value)
{
    // For 14.95: d=0 gives 14.95, d=1 gives 149.5, and d=2 gives 1495 within the tolerance, so 2
    // decimals.
    double scale = 1.0;
    for (int d = 0; d < kMaxLabelDecimals; ++d, scale *= 10.0) {
        const double scaled = std::fabs(value) * scale;
        // A relative tolerance of 1e-6 absorbs float error at any magnitude; the 1e-9 covers a
        // value of 0.
        if (std::fabs(scaled - std::round(scaled)) <= scaled * 1e-6 + 1e-9)
            return d;
    }
    return kMaxLabelDecimals;
}

// The strips, each with the LPI rounded to the decimals of the inputs. Rounding undoes the
// float error that i * increment piles up, and the lines are drawn at the rounded value so
// the label tells exactly what was printed.
std::vector<PitchTestRows::Strip> makeStrips(double first, double increment, int count)
{
    // The larger count wins, so both the start and every step can be written: first 14.9 and
    // increment 0.05 give 2 decimals.
    const int decimals = std::max(decimalsOf(first), decimalsOf(increment));
    const double scale = std::pow(10.0, decimals);
    std::vector<PitchTestRows::Strip> strips(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        // Each LPI is rounded afresh, so float error from i * increment never shows: 14.9 + 3 *
        // 0.05 prints as "15.05 LPI".
        const double lpi = std::round((first + i * increment) * scale) / scale;
        char text[64];
        std::snprintf(text, sizeof text, "%.*f LPI", decimals, lpi);
        strips[size_t(i)] = {lpi, text};
    }
    return strips;
}

}  // namespace

VxStatus PitchTestJob::fail(std::string why)
{
    lastError_ = std::move(why);
    return kVxFailed;
}

VxStatus PitchTestJob::checkSettings()
{
    const PitchTestSettings& s = settings_;
    // Checked in the order the settings are shown, so the message names the first bad one.
    if (s.outputFile.empty())
        return fail("No output file name given for the pitch test.");
    if (!isPositive(s.printerDpi))
        return fail("Printer DPI must be a positive number, not " + number(s.printerDpi) + ".");
    if (!isPositive(s.firstLpi))
        return fail("First strip LPI must be a positive number, not " + number(s.firstLpi) + ".");
    if (!isPositive(s.lpiIncrement))
        return fail("Increment of LPI must be a positive number, not " + number(s.lpiIncrement) + ".");
    if (s.stripCount < 1)
        return fail("Number of strips must be at least 1, not " + std::to_string(s.stripCount) + ".");
    if (!isPositive(s.stripWidth))
        return fail("Strip width must be a positive number of inches, not " + number(s.stripWidth) + ".");
    if (!isPositive(s.stripHeight))
        return fail("Strip height must be a positive number of inches, not " + number(s.stripHeight) + ".");
    return kVxOk;
}

VxStatus PitchTestJob::writeRows(PitchTestRows& rows)
{
    const PitchTestSettings& s = settings_;
    TiffWriter writer;
    const auto compression =
        s.rleCompress ? TiffWriter::Compression::PackBits : TiffWriter::Compression::None;
    // Three samples per pixel at the printer DPI; each later step runs only if every earlier one
    // succeeded.
    gxv::Status status = writer.open(s.outputFile, rows.width(), rows.height(), 3, s.printerDpi, compression);
    int reported = -1;
    auto onRow = [&](int done, int total) {
        // 100LL keeps the product from overflowing int on prints with many rows.
        const int percent = int(100LL * done / total);
        // Same-percent rows return true without calling the hook; without a hook, writing never
        // cancels.
        if (!progress_ || percent == reported)
            return true;
        reported = percent;
        return progress_(percent);
    };
    if (status)
        status = writer.writeAll(rows, onRow);
    if (status)
        status = writer.finish();
    // A cancel gets its own wording; any other failure gets the prefix. On success, both leave the
    // status a success.
    if (status.isCancelled())
        status = status.reworded("The pitch test was cancelled; no file was written.");
    else
        status = status.prefixed("Cannot write the pitch test: ");
    return vxStatusOf(status, lastError_);
}

VxStatus PitchTestJob::WritePitchTestToFile()
{
    // Cleared first, so a success leaves no stale reason behind.
    lastError_.clear();
    if (checkSettings() != kVxOk)
        return kVxFailed;
    const PitchTestSettings& s = settings_;

    const double dpi = s.printerDpi;
    // Inches are rounded to whole pixels: a 48-inch strip at 600 DPI is 28800 pixels.
    const double width = std::floor(s.stripWidth * dpi + 0.5);
    const double stripRows = std::floor(s.stripHeight * dpi + 0.5);
    const double gapRows = PitchTestRows::gapRowsFor(dpi);
    // Strips are separated by gaps, and there is no gap after the last one: 3 strips of 600 rows
    // with a gap of g rows make 1800 + 2g rows.
    const double height = s.stripCount * stripRows + (s.stripCount - 1) * gapRows;
    if (width < 1)
        return fail("A strip width of " + number(s.stripWidth) + " inches is less than a pixel at " +
                    number(dpi) + " DPI.");
    if (stripRows < PitchTestRows::kMinStripRows)
        return fail("A strip height of " + number(s.stripHeight) + " inches is " + number(stripRows) +
                    " pixels at " + number(dpi) + " DPI; a strip needs at least " +
                    std::to_string(PitchTestRows::kMinStripRows) + " pixels.");
    // Sizes are checked in double, so a huge request is refused before any int conversion.
    if (width > kMaxSidePixels || height > kMaxSidePixels)
        return fail("The pitch test would be " + number(width) + " x " + number(height) +
                    " pixels; at most " + std::to_string(kMaxSidePixels) +
                    " pixels a side are allowed. Use fewer or smaller strips, or a lower DPI.");
    // Uncompressed RGB bytes, even when PackBits is asked for.
    if (width * height * 3 > double(kMaxImageBytes))
        return fail("The pitch test would be " + number(width) + " x " + number(height) +
                    " pixels, more than " + std::to_string(kMaxImageBytes >> 30) +
                    " GB. Use fewer or smaller strips, or a lower DPI.");

    auto strips = makeStrips(s.firstLpi, s.lpiIncrement, s.stripCount);
    // A tiny first LPI can round to 0 at the label's decimals: 1e-7 takes 6 decimals and rounds to
    // 0.
    if (strips.front().lpi <= 0.0)
        return fail("First strip LPI " + number(s.firstLpi) + " is too small to print.");
    // The increment is positive, so the last strip has the highest LPI and the narrowest lenses.
    const double finest = strips.back().lpi;
    // At 600 DPI, 301 LPI gives about 1.99 pixels per lens and is refused; 300 LPI gives exactly 2
    // and passes.
    if (dpi / finest < 2.0)
        return fail("An LPI of " + number(finest) + " is too fine for " + number(dpi) +
                    " DPI: a lens must span at least 2 printer pixels.");

    PitchTestRows rows(dpi, std::move(strips), int(width), int(stripRows), s.midLinesOnly);
    return writeRows(rows);
}

}  // namespace vx_doz
