// The weights of a resampling filter for one axis, from a source length to a destination
// length, shared by the raster toolkit's resizer and the lenticular library's print. Filters
// widen when shrinking so that every source pixel contributes (the area filter weighs each
// source pixel by how much of it the destination covers). Each destination pixel reads a
// contiguous run of source pixels inside the source: the area filter leaves out what lies
// beyond the edges, the others fold it onto the edge pixels. Weights are fixed-point integers
// that sum to exactly kOne, so flat areas keep their exact value and sums vectorise well.
//
// The taps are summed in single precision: prints made before the two resamplers shared this
// table were made so, and a print must come out the same byte for byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace gxv {

enum class ResampleFilter {
    Triangle,    // linear interpolation, widened when shrinking
    Area,        // the average of the source under each destination pixel; linear when enlarging
    CatmullRom,  // a cubic that passes through the samples: sharp
    Lanczos3     // sharper still, at the cost of a slight ring along edges
};

class KernelWeights {
public:
    static constexpr int kShift = 14;
    static constexpr int32_t kOne = 1 << kShift;

    KernelWeights() = default;
    // Destination pixel d covers source [d * scale, (d + 1) * scale); a scale of 0 spreads the
    // destination evenly over the source (sourceLength / destinationLength).
    KernelWeights(int sourceLength, int destinationLength, ResampleFilter filter, double scale = 0.0);

    // First source pixel, number of source pixels and their weights for destination d.
    int first(int d) const { return first_[size_t(d)]; }
    int count(int d) const { return count_[size_t(d)]; }
    const int32_t* weights(int d) const { return weights_.data() + offset_[size_t(d)]; }

    // The largest count() over all destinations: the rows a streaming caller must hold.
    int maxTaps() const { return maxTaps_; }

private:
    void appendFixed(const std::vector<float>& taps, float total);

    std::vector<int> first_;
    std::vector<int> count_;
    std::vector<size_t> offset_;
    std::vector<int32_t> weights_;
    int maxTaps_ = 0;
};

}  // namespace gxv
