#include "doz/ResampleWeights.h"

#include <algorithm>
#include <cmath>

namespace vx_doz {

namespace {
// Catmull-Rom: interpolating (passes through the samples when enlarging) and sharp.
float catmullRom(float t) {
  t = std::fabs(t);
  if (t < 1.0f)
    return 1.5f * t * t * t - 2.5f * t * t + 1.0f;
  if (t < 2.0f)
    return -0.5f * t * t * t + 2.5f * t * t - 4.0f * t + 2.0f;
  return 0.0f;
}
} // namespace

void ResampleWeights::appendFixed(const std::vector<float>& taps, float total) {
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

ResampleWeights::ResampleWeights(int sourceLength, int destinationLength) {
  const double scale = double(sourceLength) / double(destinationLength);
  const double stretch = std::max(1.0, scale);
  const double support = 2.0 * stretch;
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
      float w = catmullRom(float((i - centre) / stretch));
      taps[size_t(std::clamp(i, start, end) - start)] += w;
      total += w;
    }
    if (total == 0.0f) { // cannot happen for a kernel of positive area; kept safe
      taps.assign(1, 1.0f);
      end = start;
      total = 1.0f;
    }
    first_[size_t(d)] = start;
    count_[size_t(d)] = end - start + 1;
    offset_[size_t(d)] = weights_.size();
    appendFixed(taps, total);
    maxTaps_ = std::max(maxTaps_, end - start + 1);
  }
}

} // namespace vx_doz
