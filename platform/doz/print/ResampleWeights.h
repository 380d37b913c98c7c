// Filter weights for resampling one axis from a source length to a destination length
// with one of the print filters, widened when shrinking so every source pixel contributes
// (the area filter weighs each source pixel by how much of it the destination covers).
// Each destination pixel reads a contiguous run of source pixels inside the source: the
// area filter leaves out what lies beyond the edges, the others fold it onto the edge
// pixels. Weights are fixed-point integers that sum to exactly kOne, so flat areas keep
// their exact value and sums vectorise well.
#pragma once

#include "doz/base/PrintOptions.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vx_doz {

class ResampleWeights {
public:
    static constexpr int kShift = 14;
    static constexpr int32_t kOne = 1 << kShift;

    ResampleWeights() = default;
    // Destination pixel d covers source [d * scale, (d + 1) * scale); a scale of 0 spreads
    // the destination evenly over the source (sourceLength / destinationLength).
    ResampleWeights(int sourceLength, int destinationLength, PrintFilter filter, double scale = 0.0);

    // First source pixel, number of source pixels and their weights for destination d.
    int first(int d) const { return first_[size_t(d)]; }
    int count(int d) const { return count_[size_t(d)]; }
    const int32_t* weights(int d) const { return weights_.data() + offset_[size_t(d)]; }

    // The largest count() over all destinations: the rows a streaming caller must hold.
    int maxTaps() const { return maxTaps_; }

    // Turns a weighted sum back into a sample: rounds and clamps to 0..255.
    static uint8_t toSample(int32_t sum)
    {
        int32_t v = (sum + kOne / 2) >> kShift;
        v = v < 0 ? 0 : v;
        v = v > 255 ? 255 : v;
        return uint8_t(v);
    }

    // Applies destination d's weights to `channels` interleaved samples taken from
    // `source(i)` for each source pixel i of its run.
    template <class SourceAt>
    void apply(int d, int channels, SourceAt&& source, uint8_t* out) const;

private:
    void appendFixed(const std::vector<float>& taps, float total);

    std::vector<int> first_;
    std::vector<int> count_;
    std::vector<size_t> offset_;
    std::vector<int32_t> weights_;
    int maxTaps_ = 0;
};

template <class SourceAt>
void ResampleWeights::apply(int d, int channels, SourceAt&& source, uint8_t* out) const
{
    int32_t sum[4] = {0, 0, 0, 0};
    const int32_t* w = weights(d);
    int start = first(d);
    for (int j = 0; j < count(d); ++j) {
        const uint8_t* pixel = source(start + j);
        for (int c = 0; c < channels; ++c)
            sum[c] += w[j] * int32_t(pixel[c]);
    }
    for (int c = 0; c < channels; ++c)
        out[c] = toSample(sum[c]);
}

}  // namespace vx_doz
