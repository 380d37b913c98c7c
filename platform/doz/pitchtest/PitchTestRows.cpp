#include "doz/pitchtest/PitchTestRows.h"

#include "doz/pitchtest/PitchTestFont.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vx_doz {

namespace {

// A label about an eighth of an inch tall reads at arm's length; it may take at most a
// third of the strip so that enough lines remain to judge.
constexpr double kLabelTextInches = 0.125;
// Blank font units above and below the text in the label band.
constexpr int kLabelPadUnits = 2;
constexpr int kLabelBandUnits = PitchTestFont::kGlyphHeight + 2 * kLabelPadUnits;
// A label is repeated this often so that every part of a wide print names its strip.
constexpr double kLabelRepeatInches = 6.0;

// Nearest pixel column of a position, halves rounding up, the same on every platform.
long long pixelAt(double x)
{
    return (long long)std::floor(x + 0.5);
}

void fillWhite(uint8_t* out, int width)
{
    std::memset(out, 255, size_t(width) * 3);
}

void inkSpan(uint8_t* out, int width, long long x0, long long x1)
{
    x0 = std::max<long long>(x0, 0);
    x1 = std::min<long long>(x1, width);
    if (x0 < x1)
        std::memset(out + x0 * 3, 0, size_t(x1 - x0) * 3);
}

}  // namespace

int PitchTestRows::gapRowsFor(double dpi)
{
    return std::max(2, int(pixelAt(dpi * 0.03)));
}

PitchTestRows::PitchTestRows(double dpi, std::vector<Strip> strips, int width, int stripRows,
                             bool midLinesOnly)
    : dpi_(dpi), strips_(std::move(strips)), width_(width), stripRows_(stripRows), gapRows_(gapRowsFor(dpi)),
      midLinesOnly_(midLinesOnly)
{
    const int wanted = int(pixelAt(kLabelTextInches * dpi / PitchTestFont::kGlyphHeight));
    const int fitting = stripRows_ / (3 * kLabelBandUnits);
    labelScale_ = std::max(1, std::min(wanted, fitting));
    labelRows_ = kLabelBandUnits * labelScale_;
    const int n = int(strips_.size());
    height_ = n * stripRows_ + (n - 1) * gapRows_;
}

gxv::Status PitchTestRows::read(int y, uint8_t* out)
{
    if (y < 0 || y >= height_)
        return gxv::Status::failure("row " + std::to_string(y) + " is outside the pitch test (" +
                                    std::to_string(height_) + " rows)");
    const int period = stripRows_ + gapRows_;
    const int strip = y / period;
    const int rowInStrip = y % period;
    if (rowInStrip >= stripRows_) {
        fillWhite(out, width_);
        return {};
    }
    if (rowInStrip < labelRows_) {
        fillLabelRow(strips_[strip], rowInStrip, out);
        return {};
    }
    if (lineRowStrip_ != strip) {
        lineRow_.resize(rowBytes());
        fillLineRow(strips_[strip], lineRow_.data());
        lineRowStrip_ = strip;
    }
    std::memcpy(out, lineRow_.data(), lineRow_.size());
    return {};
}

void PitchTestRows::fillLineRow(const Strip& strip, uint8_t* out) const
{
    fillWhite(out, width_);
    const double pitch = dpi_ / strip.lpi;
    const long long midWidth = std::max<long long>(1, pixelAt(pitch / 8));
    for (long long k = 0;; ++k) {
        const long long edge = pixelAt(double(k) * pitch);
        if (edge >= width_)
            break;
        const long long middle = pixelAt((double(k) + 0.5) * pitch);
        if (midLinesOnly_) {
            const long long left = middle - midWidth / 2;
            inkSpan(out, width_, left, left + midWidth);
        } else {
            inkSpan(out, width_, edge, middle);
        }
    }
}

void PitchTestRows::fillLabelRow(const Strip& strip, int rowInBand, uint8_t* out) const
{
    fillWhite(out, width_);
    const int rowInText = rowInBand - kLabelPadUnits * labelScale_;
    if (rowInText < 0 || rowInText >= PitchTestFont::kGlyphHeight * labelScale_)
        return;
    const int textPixels = PitchTestFont::textWidth(strip.label) * labelScale_;
    const long long repeat =
        std::max<long long>(pixelAt(kLabelRepeatInches * dpi_), textPixels + 8LL * labelScale_);
    for (long long left = 4LL * labelScale_; left < width_; left += repeat)
        PitchTestFont::drawTextRow(strip.label, labelScale_, rowInText, int(left), out, width_);
}

}  // namespace vx_doz
