// Views full of detail finer than the lenses (thin stripes, a zone plate) must print as each
// lens's average of the view under it, not as a moire of the one view column under its centre:
// every view's band is compared with an area-filtered reference worked out here from the lens
// edges, at integer and fractional pitches, with the lenses either way.
#include "doz/DozTestSupport.h"

#include "doz/print/ResampleWeights.h"

#include <numbers>

using namespace doztest;
using vx_doz::PrintFilter;
using vx_doz::ResampleWeights;

namespace {

// A view's grey level at (across, along): `across` runs across the lenses, `along` along them.
using Pattern = std::function<double(int view, int across, int along)>;

const auto stripes = [](int view, int across, int) -> double {
    return (across + view) % 3 == 0 ? 255.0 : 0.0;
};

// Rings whose frequency grows from the centre to just under one cycle in two pixels.
double zonePlate(int view, int across, int along)
{
    const double da = across - 100.0 - view * 3, db = along - 75.0;
    const double k = std::numbers::pi * 0.45 / 125.0;
    return 127.5 + 127.5 * std::cos(k * (da * da + db * db));
}

struct Case {
    const char* name;
    Pattern pattern;
    float lpi;
    bool rotate;
    PrintFilter filter;
    // Largest standard deviation of (print - reference) in any view's band. The sharper filters
    // also take out the stripes that the area average lets through at these pitches (about 20
    // levels); one view column a lens, the moire, is off by more than 90.
    double limit;
};

// The mean of `value` over the source interval [from, to), each pixel weighted by how much of
// it lies inside; pixels past the edge are left out.
double areaMean(const std::function<double(int)>& value, double from, double to, int length)
{
    double sum = 0, weight = 0;
    for (int i = std::max(0, int(std::floor(from))); i < length && i < to; ++i) {
        double w = std::min(to, i + 1.0) - std::max(from, double(i));
        sum += w * value(i);
        weight += w;
    }
    return weight > 0 ? sum / weight : value(length - 1);
}

// Linear interpolation at source position `at` (pixel centres at i), clamped to the edges.
double linear(const std::function<double(int)>& value, double at, int length)
{
    at = std::clamp(at, 0.0, double(length - 1));
    int i = std::min(int(at), length - 2);
    double f = at - i;
    return length == 1 ? value(0) : value(i) * (1 - f) + value(i + 1) * f;
}

TEST(InterlaceFilter, FineDetailPrintsAsTheAverageUnderEachLens)
{
    const int kViews = 3, kAcross = 200, kAlong = 150;
    const float width = 2.0f, dpi = 300.0f;
    for (const Case& c : {Case{"stripes", stripes, 30.0f, false, PrintFilter::Area, 8},
                          Case{"zone plate", zonePlate, 29.71f, false, PrintFilter::Area, 8},
                          Case{"zone plate", zonePlate, 30.37f, true, PrintFilter::Area, 8},
                          Case{"stripes", stripes, 30.37f, false, PrintFilter::Lanczos3, 30},
                          Case{"stripes", stripes, 30.37f, true, PrintFilter::Cubic, 30}}) {
        SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(c.lpi) + " LPI, filter " +
                     std::string(nameOf(c.filter)) + (c.rotate ? ", rotated" : ""));
        const int viewW = c.rotate ? kAlong : kAcross, viewH = c.rotate ? kAcross : kAlong;
        Print print(kViews, viewW, viewH, vx_doz::kFormatRGB, [&](int v, int x, int y, int) {
            return uint8_t(std::lround(c.rotate ? c.pattern(v, y, x) : c.pattern(v, x, y)));
        });
        vx_doz::ProductionParams params = paramsOf(width, dpi, c.lpi, c.rotate);
        params.SetFilter(c.filter);
        ASSERT_EQ(print.init(params), 0) << print.job.GetLastErrorText();
        const int printW = print.job.GetFinalImageWidth(), printH = print.job.GetFinalImageHeight();
        const int printAcross = c.rotate ? printH : printW, printAlong = c.rotate ? printW : printH;
        const double perLens = double(dpi) / c.lpi * kAcross / printAcross;  // view pixels a lens
        const double alongScale = double(kAlong) / printAlong;

        // Per view and lens, the view averaged across the lens at every `along`, then interpolated.
        auto reference = [&](int v, int p, int q) {
            int lens = int(std::floor((p + 0.5) * c.lpi / dpi));
            auto lensLine = [&](int along) {
                return areaMean([&](int a) { return std::round(c.pattern(v, a, along)); }, lens * perLens,
                                (lens + 1) * perLens, kAcross);
            };
            return linear(lensLine, (q + 0.5) * alongScale - 0.5, kAlong);
        };
        std::vector<double> sum(kViews), sumSquares(kViews);
        std::vector<int> count(kViews);
        const Rows rows = print.rows();
        for (int y = 0; y < printH; ++y) {
            const std::vector<uint8_t>& row = rows[size_t(y)];
            for (int x = 0; x < printW; ++x) {
                const int p = c.rotate ? y : x, q = c.rotate ? x : y;
                const int v = expectedView(p, dpi, c.lpi, kViews, false);
                const double d = row[size_t(x) * 3 + 1] - reference(v, p, q);
                sum[size_t(v)] += d;
                sumSquares[size_t(v)] += d * d;
                ++count[size_t(v)];
            }
        }
        // Rows asked out of order, here backwards, are the same as in order.
        for (int y = printH - 1; y >= 0; y -= 7)
            ASSERT_EQ(print.row(y), rows[size_t(y)]) << "row " << y;
        for (int v = 0; v < kViews; ++v) {
            const double mean = sum[size_t(v)] / count[size_t(v)];
            const double deviation = std::sqrt(sumSquares[size_t(v)] / count[size_t(v)] - mean * mean);
            EXPECT_LT(deviation, c.limit) << "view " << v << " (mean difference " << mean << ")";
            // A sharper filter is not the area average: the chosen filter reaches the print.
            EXPECT_TRUE(c.filter == PrintFilter::Area || deviation > 5) << "view " << v << ": " << deviation;
        }
    }
}

TEST(InterlaceFilter, EnlargingRepeatsTheEdgePixelPastTheView)
{
    // A row bright at one end only, enlarged four times: the print's outermost pixel keeps that
    // end's colour; what the filter reaches past the edge is the edge pixel, not the far side.
    for (PrintFilter filter : {PrintFilter::Cubic, PrintFilter::Lanczos3}) {
        const ResampleWeights enlarge(6, 24, filter);
        for (auto [lit, outermost] : {std::pair(0, 0), std::pair(5, 23)}) {
            uint8_t row[6] = {};
            row[lit] = 255;
            uint8_t out = 0;
            enlarge.apply(
                outermost, 1, [&](int i) { return &row[i]; }, &out);
            EXPECT_EQ(out, 255) << nameOf(filter) << ", pixel " << lit;
        }
    }
}

}  // namespace
