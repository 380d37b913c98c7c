// The print filters' weights for resampling one axis of a view (see resample/KernelWeights.h
// for how they are made), and the rounding that turns a weighted sum back into a sample.
#pragma once

#include "doz/base/PrintOptions.h"
#include "resample/KernelWeights.h"

#include <cstdint>

namespace vx_doz {

class ResampleWeights : public gxv::KernelWeights {
public:
    ResampleWeights() = default;
    // Destination pixel d covers source [d * scale, (d + 1) * scale); a scale of 0 spreads
    // the destination evenly over the source (sourceLength / destinationLength).
    ResampleWeights(int sourceLength, int destinationLength, PrintFilter filter, double scale = 0.0);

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
