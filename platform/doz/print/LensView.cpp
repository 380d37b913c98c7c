/*
 * Shows how an interlaced print looks through a lenticular sheet, and cuts unscaled crops from it;
 * both read the print one row at a time through `print.read`. `LensSampling` fixes the picture's
 * grid: one pixel per sampled lens across the lenses, and evenly spaced samples along them. A step
 * is chosen so that neither side of the picture exceeds `maxSide` when it is at least one. Within
 * each lens, `angle` picks which band of print pixels is seen, and that band's pixels are averaged
 * by their overlap. Sums are kept in doubles and rounded to bytes only once, at the end. `stop` is
 * checked before each row is read.
 */
#include "doz/print/LensView.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace vx_doz {

namespace {

// The print pixels (with the share of each) that one lens's band covers across the lenses.
struct Band {
    int first = 0;
    std::vector<double> weights;  // of pixels first, first + 1, ...; they sum to 1
};

// Where the view looks on the print.
class LensSampling {
public:
    LensSampling(int width, int height, const LensSheet& sheet, double angle, int maxSide)
        : m_horizontal(sheet.horizontal), m_pitch(sheet.dpi / sheet.lpi)
    {
        const int across = m_horizontal ? height : width;
        const int along = m_horizontal ? width : height;
        // A partial lens at the far edge is not sampled, but there is always at least one lens.
        const int lenses = std::max(1, int(across / m_pitch));
        const double largest = std::max(double(lenses), along / m_pitch);
        // Example: 720 lenses across and 480 pitches along with maxSide 256 give step = ceil(720 /
        // 256) = 3, so the picture is 240 lenses by 160 samples.
        m_step = std::max(1, int(std::ceil(largest / std::max(1, maxSide))));
        m_spacing = m_pitch * m_step;
        // With no view count, a band an eighth of the pitch wide is used.
        const double band = sheet.views > 0 ? m_pitch / sheet.views : m_pitch / 8;
        // An angle of -1 puts the band at the lens's start and +1 at its end. Example: pitch 40
        // with 8 views gives band 5, and angle 0 gives offset 0.5 * 35 = 17.5.
        const double offset = std::clamp((angle + 1) / 2, 0.0, 1.0) * (m_pitch - band);
        m_lensCount = std::max(1, lenses / m_step);
        m_alongCount = std::max(1, int(along / m_spacing));
        m_bands.reserve(size_t(m_lensCount));
        // Only every `m_step`-th lens is sampled, each at the same offset within its lens.
        for (int lens = 0; lens < m_lensCount; ++lens)
            m_bands.push_back(bandOf(lens * m_step * m_pitch + offset, band, across));
    }

    int width() const { return m_horizontal ? m_alongCount : m_lensCount; }
    int height() const { return m_horizontal ? m_lensCount : m_alongCount; }
    int lensCount() const { return m_lensCount; }
    int alongCount() const { return m_alongCount; }
    bool horizontal() const { return m_horizontal; }
    const Band& band(int lens) const { return m_bands[size_t(lens)]; }
    // The print pixel along the lenses that sample i of the view shows.
    int alongPixel(int i) const { return int(i * m_spacing + m_spacing / 2); }

private:
    static Band bandOf(double start, double width, int length)
    {
        Band band;
        // The band is clipped to the print's length across the lenses.
        const double end = std::min(start + width, double(length));
        band.first = int(std::floor(start));
        // Each pixel weighs its overlap with [start, end). Example: start 17.5 and width 5 give
        // pixels 17..22 weighing 0.5, 1, 1, 1, 1, 0.5, which normalise to 0.1, 0.2, 0.2, 0.2, 0.2,
        // 0.1.
        for (int p = band.first; p < end; ++p)
            band.weights.push_back(std::min(end, p + 1.0) - std::max(start, double(p)));
        double total = 0;
        for (double w : band.weights)
            total += w;
        for (double& w : band.weights)
            w = total > 0 ? w / total : 0;
        return band;
    }

    bool m_horizontal;
    double m_pitch;
    int m_step = 1;
    double m_spacing = 1;
    int m_lensCount = 1;
    int m_alongCount = 1;
    std::vector<Band> m_bands;
};

}  // namespace

gxv::Expected<LensPicture> lookThroughLenses(const PrintRows& print, const LensSheet& sheet, double angle,
                                             int maxSide, const std::function<bool()>& stop)
{
    // The `!(lpi > 0)` form also rejects NaN. A pitch under one print pixel is refused because a
    // band would then be narrower than a pixel.
    if (print.width <= 0 || print.height <= 0 || !print.read || !(sheet.lpi > 0) || sheet.dpi / sheet.lpi < 1)
        return gxv::Status::failure("the interlaced print has no lens pitch or pixels a preview can read");
    const LensSampling sampling(print.width, print.height, sheet, angle, maxSide);
    LensPicture picture;
    picture.width = sampling.width();
    picture.height = sampling.height();
    std::vector<double> sums(size_t(picture.width) * size_t(picture.height) * 3, 0.0);
    std::vector<uint8_t> row(size_t(print.width) * 3);
    gxv::Status failed;
    auto readRow = [&](int y) {
        // The first failure or cancellation is kept in `failed`, and the caller returns that
        // status unchanged.
        if (stop && stop())
            failed = gxv::Status::cancelled("the preview was stopped");
        else if (!print.read(y, row.data()))
            failed = gxv::Status::failure("the interlaced print cannot be read");
        return failed.isOk();
    };
    auto cell = [&](int x, int y) { return &sums[(size_t(y) * size_t(picture.width) + size_t(x)) * 3]; };
    if (!sampling.horizontal()) {
        // Lenses run down: each sampled row gives every lens its band of columns.
        for (int i = 0; i < sampling.alongCount(); ++i) {
            // Each row read serves every lens, so vertical lenses need only `alongCount` row
            // reads.
            if (!readRow(std::min(print.height - 1, sampling.alongPixel(i))))
                return failed;
            for (int lens = 0; lens < sampling.lensCount(); ++lens) {
                const Band& band = sampling.band(lens);
                double* out = cell(lens, i);
                for (size_t k = 0; k < band.weights.size(); ++k)
                    for (int c = 0; c < 3; ++c)
                        out[c] += band.weights[k] * row[size_t(band.first + int(k)) * 3 + size_t(c)];
            }
        }
    } else {
        // Lenses run across: the band of each lens is a few rows, each sampled along.
        for (int lens = 0; lens < sampling.lensCount(); ++lens) {
            const Band& band = sampling.band(lens);
            for (size_t k = 0; k < band.weights.size(); ++k) {
                // Each band row is read once and adds its weighted colour to every along sample of
                // this lens.
                if (!readRow(band.first + int(k)))
                    return failed;
                for (int i = 0; i < sampling.alongCount(); ++i) {
                    const size_t x = size_t(std::min(print.width - 1, sampling.alongPixel(i)));
                    double* out = cell(i, lens);
                    for (int c = 0; c < 3; ++c)
                        out[c] += band.weights[k] * row[x * 3 + size_t(c)];
                }
            }
        }
    }
    picture.rgb.resize(sums.size());
    for (size_t i = 0; i < sums.size(); ++i)
        picture.rgb[i] = uint8_t(std::clamp(std::lround(sums[i]), 0L, 255L));
    return picture;
}

namespace {

// Length (at least a pixel, at most the smaller of most and whole) and start of a span slid to
// lie inside 0..whole.
void fitSpan(int& start, int& length, int most, int whole)
{
    // Example: whole 1000, most 256, length 400, start 900 become length 256 and start 744.
    length = std::clamp(length, 1, std::max(1, std::min(most, whole)));
    start = std::clamp(start, 0, whole - length);
}

}  // namespace

gxv::Expected<LensPicture> cutLoupe(const PrintRows& print, PrintRegion& region, int maxSide,
                                    const std::function<bool()>& stop)
{
    if (print.width <= 0 || print.height <= 0 || !print.read)
        return gxv::Status::failure("the interlaced print has no pixels a loupe can read");
    // The fitted span is written back into `region`, so the caller learns exactly which part of
    // the print the loupe shows.
    fitSpan(region.x, region.width, maxSide, print.width);
    fitSpan(region.y, region.height, maxSide, print.height);
    LensPicture picture;
    picture.width = region.width;
    picture.height = region.height;
    picture.rgb.resize(size_t(region.width) * size_t(region.height) * 3);
    std::vector<uint8_t> row(size_t(print.width) * 3);
    for (int y = 0; y < region.height; ++y) {
        if (stop && stop())
            return gxv::Status::cancelled("the loupe was stopped");
        if (!print.read(region.y + y, row.data()))
            return gxv::Status::failure("the interlaced print cannot be read");
        // Row `y` of the picture is the region's columns copied unchanged from print row `region.y
        // + y`.
        std::copy_n(row.begin() + std::ptrdiff_t(region.x) * 3, size_t(region.width) * 3,
                    picture.rgb.begin() + std::ptrdiff_t(y) * region.width * 3);
    }
    return picture;
}

}  // namespace vx_doz
