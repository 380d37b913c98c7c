/*
 * Resizes a 16-bit depth map row by row and may box-smooth it. read calls resizedRow directly at
 * radius 0, and otherwise calls smoothedRow. smoothedRow gets resized rows from windowRow's ring
 * and keeps running column sums in sums_. resizedRow gets its two source rows from sourceRow's
 * two-slot cache. Column taps are worked out once in the constructor; the row tap is worked out on
 * each call.
 */
#include "doz/compose/DepthMapRows.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace vx_doz {

namespace {

// For each of `to` pixels, the source pixel at or before its centre and the weight of the
// one after it. Equal lengths give every pixel itself with no weight, so a map of the
// picture's size passes unchanged.
template <class Tap>
std::vector<Tap> bilinearTaps(int from, int to)
{
    // Example: from 4 to 8, pixel 0 maps to -0.25, clamped to source 0 with weight 0; pixel 1 maps
    // to 0.25, so source 0 with weight 16384 for source 1. The clamp to from - 1 keeps first
    // inside the source.
    std::vector<Tap> taps(size_t(std::max(to, 0)));
    for (int d = 0; d < to; ++d) {
        const double at =
            std::clamp((d + 0.5) * double(from) / double(to) - 0.5, 0.0, double(std::max(from - 1, 0)));
        const int first = int(std::floor(at));
        taps[size_t(d)] = {first, uint32_t(std::lround((at - first) * 65536.0))};
    }
    return taps;
}

}  // namespace

DepthMapRows::DepthMapRows(RowSource& map, int width, int height, int smoothRadius)
    : map_(map), width_(width), height_(height), radius_(std::clamp(smoothRadius, 0, kMaxSmoothRadius)),
      columns_(bilinearTaps<Tap>(map.width(), width))
{
    held_[0].resize(size_t(std::max(map.width(), 0)));
    held_[1].resize(held_[0].size());
    if (radius_ > 0) {
        // The ring holds 2 r + 2 rows, one more than the window. Example: at r = 1 the window
        // spans rows y - 1 to y + 1, and slot four still holds y - 2, which leaves as the window
        // slides.
        window_.assign(size_t(2 * radius_ + 2), std::vector<uint16_t>(size_t(std::max(width, 0))));
        windowIndex_.assign(window_.size(), -1);
        sums_.resize(size_t(std::max(width, 0)));
        line_.resize(sums_.size());
    }
}

gxv::Status DepthMapRows::sourceRow(int sy, int keep, const uint16_t*& row)
{
    for (int i = 0; i < 2; ++i) {
        if (heldIndex_[i] == sy) {
            row = held_[i].data();
            return {};
        }
    }
    // The row to keep stays; otherwise the earlier row goes, as rows are asked in ascending order.
    const int slot = heldIndex_[0] == keep           ? 1
                     : heldIndex_[1] == keep         ? 0
                     : heldIndex_[0] < heldIndex_[1] ? 0
                                                     : 1;
    // Cleared before the read, so a failed read never leaves the slot claiming a half-filled row.
    heldIndex_[slot] = -1;
    if (gxv::Status read = map_.read(sy, reinterpret_cast<uint8_t*>(held_[slot].data())); !read)
        return read;
    heldIndex_[slot] = sy;
    row = held_[slot].data();
    return {};
}

gxv::Status DepthMapRows::resizedRow(int y, std::vector<uint16_t>& out)
{
    const int sourceHeight = map_.height();
    const double at = std::clamp((y + 0.5) * double(sourceHeight) / double(height_) - 0.5, 0.0,
                                 double(std::max(sourceHeight - 1, 0)));
    const int top = int(std::floor(at));
    // The lower row's share in 1/65536ths; when it is 0 that row is not read at all.
    const uint64_t below = uint64_t(std::lround((at - top) * 65536.0));
    const uint16_t* upper = nullptr;
    const uint16_t* lower = nullptr;
    if (gxv::Status read = sourceRow(top, -1, upper); !read)
        return read;
    lower = upper;
    // Passing top as the row to keep stops this read from evicting the upper row whose pointer is
    // already held.
    if (gxv::Status read = below > 0 ? sourceRow(top + 1, top, lower) : gxv::Status(); !read)
        return read;
    const int lastColumn = map_.width() - 1;
    for (int x = 0; x < width_; ++x) {
        const Tap& tap = columns_[size_t(x)];
        // At the last column the weight is 0, so clamping next only keeps the index in range.
        const int next = std::min(tap.first + 1, lastColumn);
        const uint64_t right = tap.weight;
        // a and b are scaled by 2^16 and the row blend by a further 2^16. Adding 2^31 before the
        // shift by 32 rounds to the nearest level.
        const uint64_t a = upper[tap.first] * (65536 - right) + upper[next] * right;
        const uint64_t b = lower[tap.first] * (65536 - right) + lower[next] * right;
        out[size_t(x)] = uint16_t((a * (65536 - below) + b * below + (uint64_t(1) << 31)) >> 32);
    }
    return {};
}

gxv::Status DepthMapRows::windowRow(int y, const std::vector<uint16_t>*& row)
{
    // Row y always uses slot y mod ring size, so a row is found again without searching.
    const size_t slot = size_t(y) % window_.size();
    if (windowIndex_[slot] != y) {
        windowIndex_[slot] = -1;
        if (gxv::Status resized = resizedRow(y, window_[slot]); !resized)
            return resized;
        windowIndex_[slot] = y;
    }
    row = &window_[slot];
    return {};
}

gxv::Status DepthMapRows::smoothedRow(int y, uint16_t* out)
{
    const int r = radius_;
    // Window rows past either edge repeat the edge row.
    auto clampRow = [this](int i) { return std::clamp(i, 0, height_ - 1); };
    const std::vector<uint16_t>* row = nullptr;
    // Only when y follows the previous call's row can the sums slide; any other jump rebuilds them
    // from all 2 r + 1 rows.
    if (sumsRow_ >= 0 && y == sumsRow_ + 1) {
        // The window slides down by a row: the row leaving it is still held, as the ring has
        // room for the window and one more.
        const std::vector<uint16_t>* leaving = nullptr;
        if (gxv::Status held = windowRow(clampRow(y - 1 - r), leaving); !held)
            return held;
        if (gxv::Status held = windowRow(clampRow(y + r), row); !held)
            return held;
        for (int x = 0; x < width_; ++x)
            sums_[size_t(x)] += uint32_t((*row)[size_t(x)]) - (*leaving)[size_t(x)];
    } else {
        std::fill(sums_.begin(), sums_.end(), 0u);
        for (int k = -r; k <= r; ++k) {
            if (gxv::Status held = windowRow(clampRow(y + k), row); !held)
                return held;
            for (int x = 0; x < width_; ++x)
                sums_[size_t(x)] += (*row)[size_t(x)];
        }
    }
    sumsRow_ = y;

    // The column sums hold 2 r + 1 rows, and the horizontal pass adds 2 r + 1 of them, again
    // repeating edge columns.
    const uint64_t area = uint64_t(2 * r + 1) * uint64_t(2 * r + 1);
    auto column = [this](int x) { return uint64_t(sums_[size_t(std::clamp(x, 0, width_ - 1))]); };
    uint64_t sum = 0;
    for (int j = -r; j <= r; ++j)
        sum += column(j);
    for (int x = 0; x < width_; ++x) {
        // Rounded division by the box's area; the running sum then drops column x - r and takes in
        // x + 1 + r.
        out[x] = uint16_t((sum + area / 2) / area);
        sum += column(x + 1 + r) - column(x - r);
    }
    return {};
}

gxv::Status DepthMapRows::read(int y, uint8_t* out)
{
    if (y < 0 || y >= height_)
        return gxv::Status::failure("row " + std::to_string(y) + " is outside the depth map");
    // Checked on every read, since the source map is only referenced and not checked at
    // construction.
    if (map_.bytesPerPixel() != 2 || map_.width() < 1 || map_.height() < 1)
        return gxv::Status::failure("the depth map gives no 16-bit levels");
    line_.resize(size_t(width_));
    if (gxv::Status made = radius_ == 0 ? resizedRow(y, line_) : smoothedRow(y, line_.data()); !made)
        return made;
    // width_ samples of 2 bytes each, in the machine's byte order.
    std::memcpy(out, line_.data(), line_.size() * 2);
    return {};
}

}  // namespace vx_doz
