// Filter weights for resampling one axis from a source length to a destination length
// with a Catmull-Rom cubic, widened when shrinking so every source pixel contributes.
// Each destination pixel reads a contiguous run of source pixels inside the source (edge
// taps are folded onto the edge pixels), and its weights sum to one, so flat areas keep
// their exact value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vx_doz {

class ResampleWeights {
public:
  ResampleWeights() = default;
  ResampleWeights(int sourceLength, int destinationLength);

  // First source pixel, number of source pixels and their weights for destination d.
  int first(int d) const { return first_[size_t(d)]; }
  int count(int d) const { return count_[size_t(d)]; }
  const float* weights(int d) const { return weights_.data() + offset_[size_t(d)]; }

  // The largest count() over all destinations: the rows a streaming caller must hold.
  int maxTaps() const { return maxTaps_; }

  // Applies destination d's weights to `channels` interleaved samples taken from
  // `source(i)` for each source pixel i of its run; rounds and clamps to 0..255.
  template <class SourceAt> void apply(int d, int channels, SourceAt&& source, uint8_t* out) const;

private:
  std::vector<int> first_;
  std::vector<int> count_;
  std::vector<size_t> offset_;
  std::vector<float> weights_;
  int maxTaps_ = 0;
};

template <class SourceAt>
void ResampleWeights::apply(int d, int channels, SourceAt&& source, uint8_t* out) const {
  float sum[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  const float* w = weights(d);
  int start = first(d);
  for (int j = 0; j < count(d); ++j) {
    const uint8_t* pixel = source(start + j);
    for (int c = 0; c < channels; ++c)
      sum[c] += w[j] * float(pixel[c]);
  }
  for (int c = 0; c < channels; ++c) {
    float v = sum[c] + 0.5f;
    out[c] = uint8_t(v <= 0.0f ? 0 : v >= 255.0f ? 255 : int(v));
  }
}

} // namespace vx_doz
