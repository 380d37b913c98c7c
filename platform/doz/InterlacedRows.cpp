#include "doz/InterlacedRows.h"

#include "doz/OverWhite.h"
#include "doz/VxImage.h"

#include <algorithm>
#include <cstring>

namespace vx_doz {

namespace {

// The two loops that take most of an interlace. Built also for newer x86 instruction sets,
// chosen when the program loads: the base x86-64 set has no 32-bit multiply or min/max across
// vector lanes, so only the newer ones run them many samples at a time.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
#define VX_HOT_LOOP __attribute__((target_clones("avx2", "sse4.1", "default")))
#else
#define VX_HOT_LOOP
#endif

VX_HOT_LOOP void addWeighted(int32_t* __restrict sums, const uint8_t* __restrict source, int32_t weight,
                             size_t count) {
  for (size_t i = 0; i < count; ++i)
    sums[i] += weight * int32_t(source[i]);
}

VX_HOT_LOOP void toSamples(const int32_t* __restrict sums, uint8_t* __restrict out, size_t count) {
  for (size_t i = 0; i < count; ++i)
    out[i] = ResampleWeights::toSample(sums[i]);
}

} // namespace

InterlacedRows::InterlacedRows(std::vector<VxImage*> views, int printWidth, int printHeight,
                               double dpi, double lpi, bool rotate, bool flip)
    : views_(std::move(views)), printWidth_(printWidth), printHeight_(printHeight),
      viewWidth_(views_.front()->GetImageWidth()), viewHeight_(views_.front()->GetImageHeight()),
      viewBytesPerPixel_(vx_doz::bytesPerPixel(views_.front()->GetImageFormat())),
      rotate_(rotate),
      layout_(rotate ? printHeight : printWidth, rotate ? viewHeight_ : viewWidth_, dpi, lpi,
              int(views_.size()), flip),
      weights_(rotate ? viewWidth_ : viewHeight_, rotate ? printWidth : printHeight) {
  viewRow_.resize(size_t(viewWidth_) * size_t(viewBytesPerPixel_));
  if (rotate_) {
    lastPrintRow_.resize(size_t(printWidth_) * 3);
    return;
  }
  const int lenses = layout_.lensCount();
  lensColumn_.resize(size_t(lenses));
  for (int k = 0; k < lenses; ++k)
    lensColumn_[size_t(k)] = layout_.sourceOfLens(k);
  pixelEntry_.resize(size_t(printWidth_));
  for (int x = 0; x < printWidth_; ++x)
    pixelEntry_[size_t(x)] = layout_.viewAt(x) * lenses + layout_.lensAt(x);
  windowRows_ = weights_.maxTaps();
  windowRowIndex_.assign(views_.size(), std::vector<int>(size_t(windowRows_), -1));
  window_.assign(views_.size(), std::vector<uint8_t>(size_t(windowRows_) * size_t(lenses) * 3));
  lensPixels_.resize(views_.size() * size_t(lenses) * 3 + 1);
  sums_.resize(size_t(lenses) * 3);
}

VxStatus InterlacedRows::readRow(int y, uint8_t* out) {
  if (y < 0 || y >= printHeight_) {
    error_ = "row " + std::to_string(y) + " is outside the interlaced image (" +
             std::to_string(printHeight_) + " rows)";
    return kVxFailed;
  }
  return rotate_ ? readAlongLenses(y, out) : readAcrossLenses(y, out);
}

VxStatus InterlacedRows::readViewRow(int view, int row) {
  if (views_[size_t(view)]->ReadScanline(viewRow_.data(), row) != kVxOk) {
    error_ = "cannot read view " + std::to_string(view) + ": " +
             views_[size_t(view)]->GetLastErrorText();
    return kVxFailed;
  }
  if (viewBytesPerPixel_ == 4)
    blendOverWhite(viewRow_.data(), size_t(viewWidth_));
  return kVxOk;
}

VxStatus InterlacedRows::cacheLensColumns(int view, int row) {
  int slot = row % windowRows_;
  int& cached = windowRowIndex_[size_t(view)][size_t(slot)];
  if (cached == row)
    return kVxOk;
  cached = -1;
  if (VxStatus status = readViewRow(view, row))
    return status;
  uint8_t* pixels = window_[size_t(view)].data() + size_t(slot) * lensColumn_.size() * 3;
  for (size_t k = 0; k < lensColumn_.size(); ++k)
    std::memcpy(pixels + k * 3, viewRow_.data() + size_t(lensColumn_[k]) * size_t(viewBytesPerPixel_), 3);
  cached = row;
  return kVxOk;
}

VxStatus InterlacedRows::readAcrossLenses(int y, uint8_t* out) {
  const int first = weights_.first(y);
  const int count = weights_.count(y);
  const int32_t* weights = weights_.weights(y);
  const size_t samples = lensColumn_.size() * 3;
  for (int v = 0; v < int(views_.size()); ++v) {
    for (int r = first; r < first + count; ++r)
      if (VxStatus status = cacheLensColumns(v, r))
        return status;
    // One weighted sum over whole window rows at a time.
    std::fill(sums_.begin(), sums_.end(), 0);
    for (int j = 0; j < count; ++j)
      addWeighted(sums_.data(), window_[size_t(v)].data() + size_t((first + j) % windowRows_) * samples,
                  weights[j], samples);
    toSamples(sums_.data(), lensPixels_.data() + size_t(v) * samples, samples);
  }
  // Four bytes at a time (the fourth is overwritten by the next pixel; `lensPixels_` has a
  // spare byte at its end), the last pixel on its own so nothing is written past the row.
  const int last = printWidth_ - 1;
  for (int x = 0; x < last; ++x)
    std::memcpy(out + size_t(x) * 3, lensPixels_.data() + size_t(pixelEntry_[size_t(x)]) * 3, 4);
  std::memcpy(out + size_t(last) * 3, lensPixels_.data() + size_t(pixelEntry_[size_t(last)]) * 3, 3);
  return kVxOk;
}

VxStatus InterlacedRows::readAlongLenses(int y, uint8_t* out) {
  const int view = layout_.viewAt(y);
  const int sourceRow = layout_.sourceOfLens(layout_.lensAt(y));
  if (view != lastView_ || sourceRow != lastSourceRow_) {
    lastView_ = -1;
    if (VxStatus status = readViewRow(view, sourceRow))
      return status;
    auto pixelOfColumn = [&](int i) { return viewRow_.data() + size_t(i) * size_t(viewBytesPerPixel_); };
    for (int x = 0; x < printWidth_; ++x)
      weights_.apply(x, 3, pixelOfColumn, lastPrintRow_.data() + size_t(x) * 3);
    lastView_ = view;
    lastSourceRow_ = sourceRow;
  }
  std::memcpy(out, lastPrintRow_.data(), lastPrintRow_.size());
  return kVxOk;
}

} // namespace vx_doz
