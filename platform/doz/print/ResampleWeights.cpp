#include "doz/print/ResampleWeights.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vx_doz {

namespace {
// Catmull-Rom: interpolating (passes through the samples when enlarging) and sharp.
double catmullRom(double t)
{
    t = std::fabs(t);
    if (t < 1.0)
        return 1.5 * t * t * t - 2.5 * t * t + 1.0;
    if (t < 2.0)
        return -0.5 * t * t * t + 2.5 * t * t - 4.0 * t + 2.0;
    return 0.0;
}

double sinc(double x)
{
    if (std::fabs(x) < 1e-9)
        return 1.0;
    const double px = std::numbers::pi * x;
    return std::sin(px) / px;
}

double lanczos3(double t)
{
    return std::fabs(t) < 3.0 ? sinc(t) * sinc(t / 3.0) : 0.0;
}

// A filter at one scale: its reach in source pixels either side of a destination centre
// and the weight of a source pixel `offset` pixels from that centre.
struct Kernel {
    PrintFilter filter;
    double scale;
    double stretch = std::max(1.0, scale);

    double radius() const
    {
        switch (filter) {
        case PrintFilter::Area:
            return scale > 1.0 ? (scale + 1.0) / 2.0 : 1.0;
        case PrintFilter::Cubic:
            return 2.0 * stretch;
        case PrintFilter::Lanczos3:
            return 3.0 * stretch;
        }
        return 1.0;
    }

    double weight(double offset) const
    {
        switch (filter) {
        case PrintFilter::Area:
            if (scale <= 1.0)  // enlarging: a box would give blocks, so interpolate linearly
                return std::max(0.0, 1.0 - std::fabs(offset));
            // The length of source pixel [offset - 0.5, offset + 0.5) inside the destination.
            return std::max(0.0, std::min(offset + 0.5, scale / 2.0) - std::max(offset - 0.5, -scale / 2.0));
        case PrintFilter::Cubic:
            return catmullRom(offset / stretch);
        case PrintFilter::Lanczos3:
            return lanczos3(offset / stretch);
        }
        return 0.0;
    }
};
}  // namespace

void ResampleWeights::appendFixed(const std::vector<float>& taps, float total)
{
    // Rounding each weight may leave the sum a little off kOne; the largest weight takes the
    // difference so a flat area comes out unchanged.
    int32_t sum = 0;
    size_t largest = weights_.size();
    for (float w : taps) {
        int32_t fixed = int32_t(std::lround(w / total * float(kOne)));
        if (weights_.size() == largest || fixed > weights_[largest])
            largest = weights_.size();
        weights_.push_back(fixed);
        sum += fixed;
    }
    weights_[largest] += kOne - sum;
}

ResampleWeights::ResampleWeights(int sourceLength, int destinationLength, PrintFilter filter, double scale)
{
    if (scale <= 0.0)
        scale = double(sourceLength) / double(destinationLength);
    const Kernel kernel{filter, scale};
    const double support = kernel.radius();
    first_.resize(size_t(destinationLength));
    count_.resize(size_t(destinationLength));
    offset_.resize(size_t(destinationLength));
    std::vector<float> taps;
    for (int d = 0; d < destinationLength; ++d) {
        double centre = (d + 0.5) * scale - 0.5;
        int lo = int(std::ceil(centre - support));
        int hi = int(std::floor(centre + support));
        int start = std::clamp(lo, 0, sourceLength - 1);
        int end = std::clamp(hi, 0, sourceLength - 1);
        taps.assign(size_t(end - start + 1), 0.0f);
        float total = 0.0f;
        for (int i = lo; i <= hi; ++i) {
            // An area average is over the part of the source that exists; the other filters
            // repeat the edge pixel, which keeps their lobes in balance.
            if (filter == PrintFilter::Area && (i < 0 || i >= sourceLength))
                continue;
            float w = float(kernel.weight(i - centre));
            taps[size_t(std::clamp(i, start, end) - start)] += w;
            total += w;
        }
        if (total == 0.0f) {  // cannot happen for a kernel of positive area; kept safe
            taps.assign(1, 1.0f);
            end = start;
            total = 1.0f;
        }
        // Taps that fall exactly on the kernel's edge weigh nothing but would still be read.
        while (end > start && taps.back() == 0.0f) {
            taps.pop_back();
            --end;
        }
        int leading = 0;
        while (start + leading < end && taps[size_t(leading)] == 0.0f)
            ++leading;
        taps.erase(taps.begin(), taps.begin() + leading);
        start += leading;
        first_[size_t(d)] = start;
        count_[size_t(d)] = end - start + 1;
        offset_[size_t(d)] = weights_.size();
        appendFixed(taps, total);
        maxTaps_ = std::max(maxTaps_, end - start + 1);
    }
}

}  // namespace vx_doz
