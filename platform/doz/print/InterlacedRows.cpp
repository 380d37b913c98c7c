#include "doz/print/InterlacedRows.h"

#include "doz/print/OverWhite.h"
#include "doz/print/RowsAhead.h"
#include "doz/store/VxImage.h"
#include "work/CpuClones.h"

#include <algorithm>
#include <cstring>

namespace vx_doz {

namespace {

// View rows the making thread may run ahead of the rows print rows are blended from.
constexpr int kRowsAhead = 16;

// The two loops that take most of an interlace. Built also for newer x86 instruction sets,
// chosen when the program loads: the base x86-64 set has no 32-bit multiply or min/max across
// vector lanes, so only the newer ones run them many samples at a time.
#define VX_HOT_LOOP GXV_CLONED_FOR("avx2", "sse4.1", "default")

VX_HOT_LOOP void addWeighted(int32_t* __restrict sums, const uint8_t* __restrict source, int32_t weight,
                             size_t count)
{
    for (size_t i = 0; i < count; ++i)
        sums[i] += weight * int32_t(source[i]);
}

VX_HOT_LOOP void toSamples(const int32_t* __restrict sums, uint8_t* __restrict out, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        out[i] = ResampleWeights::toSample(sums[i]);
}

// Two rows blended straight into samples: enlarging along the lenses, the usual case, needs no
// more, and sums that never leave registers cost a third of those kept in memory.
VX_HOT_LOOP void blendTwo(const uint8_t* __restrict a, int32_t wa, const uint8_t* __restrict b, int32_t wb,
                          uint8_t* __restrict out, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        out[i] = ResampleWeights::toSample(wa * int32_t(a[i]) + wb * int32_t(b[i]));
}

// Each lens's colour from the `taps` view pixels under it, `Taps` when fixed at compile time
// (fully unrolled) or 0 for any number.
template <int Taps, size_t Bpp>
void filterLenses(const uint8_t* __restrict row, const uint32_t* __restrict start,
                  const int32_t* __restrict weights, int taps, size_t lenses, uint8_t* __restrict out)
{
    const int n = Taps > 0 ? Taps : taps;
    for (size_t k = 0; k < lenses; ++k, weights += n, out += 3) {
        const uint8_t* pixel = row + start[k];
        int32_t r = 0, g = 0, b = 0;
        for (int j = 0; j < n; ++j, pixel += Bpp) {
            r += weights[j] * int32_t(pixel[0]);
            g += weights[j] * int32_t(pixel[1]);
            b += weights[j] * int32_t(pixel[2]);
        }
        out[0] = ResampleWeights::toSample(r);
        out[1] = ResampleWeights::toSample(g);
        out[2] = ResampleWeights::toSample(b);
    }
}

template <size_t Bpp>
void filterLensesOf(const uint8_t* row, const uint32_t* start, const int32_t* weights, int taps,
                    size_t lenses, uint8_t* out)
{
    switch (taps) {
    case 2:
        return filterLenses<2, Bpp>(row, start, weights, taps, lenses, out);
    case 3:
        return filterLenses<3, Bpp>(row, start, weights, taps, lenses, out);
    case 4:
        return filterLenses<4, Bpp>(row, start, weights, taps, lenses, out);
    case 5:
        return filterLenses<5, Bpp>(row, start, weights, taps, lenses, out);
    case 6:
        return filterLenses<6, Bpp>(row, start, weights, taps, lenses, out);
    default:
        return filterLenses<0, Bpp>(row, start, weights, taps, lenses, out);
    }
}

}  // namespace

InterlacedRows::InterlacedRows(std::vector<VxImage*> views, int printWidth, int printHeight, double dpi,
                               double lpi, bool rotate, bool flip, PrintFilter filter)
    : views_(std::move(views)), printWidth_(printWidth), printHeight_(printHeight),
      viewWidth_(views_.front()->GetImageWidth()), viewHeight_(views_.front()->GetImageHeight()),
      viewBytesPerPixel_(vx_doz::bytesPerPixel(views_.front()->GetImageFormat())), rotate_(rotate),
      layout_(rotate ? printHeight : printWidth, rotate ? viewHeight_ : viewWidth_, dpi, lpi,
              int(views_.size()), flip),
      across_(rotate ? viewHeight_ : viewWidth_, layout_.lensCount(), filter, layout_.sourcePerLens()),
      along_(rotate ? viewWidth_ : viewHeight_, rotate ? printWidth : printHeight, filter)
{
    viewRow_.resize(size_t(viewWidth_) * size_t(viewBytesPerPixel_));
    const size_t lenses = size_t(layout_.lensCount());
    Window window;
    window.slots = rotate_ ? across_.maxTaps() : along_.maxTaps() + kRowsAhead;
    window.rowBytes = (rotate_ ? size_t(viewWidth_) : lenses) * 3;
    window.rowInSlot.assign(size_t(window.slots), -1);
    window.bytes.resize(size_t(window.slots) * window.rowBytes);
    windows_.assign(views_.size(), window);
    sums_.resize(window.rowBytes);
    if (rotate_) {
        lensRow_.resize(window.rowBytes);
        lastPrintRow_.resize(size_t(printWidth_) * 3);
        return;
    }
    padTaps();
    for (int x = 0; x < printWidth_; ++x) {
        const uint32_t offset = uint32_t((layout_.viewAt(x) * int(lenses) + layout_.lensAt(x)) * 3);
        if (runs_.empty() || runs_.back().offset != offset)
            runs_.push_back({offset, 0});
        ++runs_.back().columns;
    }
    // Runs are written two pixels (eight bytes, two of them spare) a store; the last runs,
    // whose stores could pass the row's end, are written exactly.
    fastRuns_ = runs_.size();
    for (size_t end = size_t(printWidth_) * 3; fastRuns_ > 0;) {
        const Run& run = runs_[fastRuns_ - 1];
        end -= size_t(run.columns) * 3;
        if (end + size_t((run.columns - 1) / 2) * 6 + 8 <= size_t(printWidth_) * 3)
            break;
        --fastRuns_;
    }
    pairsOnly_ = std::all_of(runs_.begin(), runs_.begin() + ptrdiff_t(fastRuns_),
                             [](const Run& run) { return run.columns == 2; });
    lensPixels_.resize(views_.size() * lenses * 3 + 1);
}

// Every lens gets the same number of taps, unused ones weighing nothing, so the filter's loop
// has a fixed length; a lens near the view's right edge starts early enough to stay inside it.
void InterlacedRows::padTaps()
{
    taps_ = across_.maxTaps();
    const size_t lenses = size_t(layout_.lensCount());
    tapStart_.resize(lenses);
    tapWeights_.assign(lenses * size_t(taps_), 0);
    for (size_t k = 0; k < lenses; ++k) {
        const int first = across_.first(int(k));
        const int start = std::min(first, viewWidth_ - taps_);
        tapStart_[k] = uint32_t(start * viewBytesPerPixel_);
        std::copy_n(across_.weights(int(k)), across_.count(int(k)),
                    tapWeights_.begin() + ptrdiff_t(k * size_t(taps_) + size_t(first - start)));
    }
}

gxv::Status InterlacedRows::read(int y, uint8_t* out)
{
    if (y < 0 || y >= printHeight_)
        return gxv::Status::failure("row " + std::to_string(y) + " is outside the interlaced image (" +
                                    std::to_string(printHeight_) + " rows)");
    return rotate_ ? readAlongLenses(y, out) : readAcrossLenses(y, out);
}

InterlacedRows::~InterlacedRows() = default;

gxv::Status InterlacedRows::readViewRow(int view, int row, uint8_t* into)
{
    if (views_[size_t(view)]->ReadScanline(into, row) != kVxOk)
        return gxv::Status::failure("cannot read view " + std::to_string(view) + ": " +
                                    views_[size_t(view)]->GetLastErrorText());
    if (viewBytesPerPixel_ == 4)
        blendOverWhite(into, size_t(viewWidth_));
    return {};
}

// The view row just read, as its window keeps it.
void InterlacedRows::filterAcross(const uint8_t* row, uint8_t* out) const
{
    const size_t lenses = tapStart_.size();
    if (viewBytesPerPixel_ == 4)
        filterLensesOf<4>(row, tapStart_.data(), tapWeights_.data(), taps_, lenses, out);
    else
        filterLensesOf<3>(row, tapStart_.data(), tapWeights_.data(), taps_, lenses, out);
}

void InterlacedRows::keepViewRow(uint8_t* slot) const
{
    const size_t bpp = size_t(viewBytesPerPixel_);
    if (!rotate_) {
        filterAcross(viewRow_.data(), slot);
        return;
    }
    if (bpp == 3) {
        std::memcpy(slot, viewRow_.data(), size_t(viewWidth_) * 3);
        return;
    }
    for (size_t x = 0; x < size_t(viewWidth_); ++x)
        std::memcpy(slot + x * 3, viewRow_.data() + x * bpp, 3);
}

gxv::Status InterlacedRows::cacheRows(int view, int first, int count)
{
    Window& window = windows_[size_t(view)];
    for (int row = first; row < first + count; ++row) {
        int& cached = window.rowInSlot[size_t(row % window.slots)];
        if (cached == row)
            continue;
        cached = -1;
        if (gxv::Status read = readViewRow(view, row, viewRow_.data()); !read)
            return read;
        keepViewRow(window.slotOf(row));
        cached = row;
    }
    return {};
}

// One weighted sum over whole window rows at a time: destination d of `weights` for a view
// whose window holds the rows d needs.
void InterlacedRows::blend(int view, const ResampleWeights& weights, int d, uint8_t* out)
{
    Window& window = windows_[size_t(view)];
    const int first = weights.first(d);
    const int32_t* w = weights.weights(d);
    if (weights.count(d) == 2) {
        blendTwo(window.slotOf(first), w[0], window.slotOf(first + 1), w[1], out, window.rowBytes);
        return;
    }
    std::fill(sums_.begin(), sums_.end(), 0);
    for (int j = 0; j < weights.count(d); ++j)
        addWeighted(sums_.data(), window.slotOf(first + j), w[j], window.rowBytes);
    toSamples(sums_.data(), out, window.rowBytes);
}

// Rows read in ascending order have their view rows read and filtered across the lenses on
// a thread of their own while this one blends and writes print rows; a row asked out of order
// ends that, and view rows are read here from then on.
gxv::Status InterlacedRows::windowRows(int first, int count)
{
    if (!ahead_ && !aheadTried_) {
        aheadTried_ = true;
        aheadFrom_ = first;
        aheadRow_.resize(viewRow_.size());
        ahead_ = std::make_unique<RowsAhead>(first, viewHeight_, windows_.front().slots, [this](int row) {
            for (int v = 0; v < int(views_.size()); ++v) {
                if (gxv::Status read = readViewRow(v, row, aheadRow_.data()); !read) {
                    aheadFailure_ = std::move(read);
                    return false;
                }
                filterAcross(aheadRow_.data(), windows_[size_t(v)].slotOf(row));
            }
            return true;
        });
    }
    if (ahead_ && first >= aheadFrom_) {
        aheadFrom_ = first;
        if (ahead_->waitFor(first, first + count))
            return {};
        return aheadFailure_;
    }
    ahead_.reset();  // it never marks a slot as holding a row, so the windows start empty here
    for (int v = 0; v < int(views_.size()); ++v)
        if (gxv::Status status = cacheRows(v, first, count); !status)
            return status;
    return {};
}

gxv::Status InterlacedRows::readAcrossLenses(int y, uint8_t* out)
{
    if (gxv::Status status = windowRows(along_.first(y), along_.count(y)); !status)
        return status;
    const size_t samples = windows_.front().rowBytes;
    for (int v = 0; v < int(views_.size()); ++v)
        blend(v, along_, y, lensPixels_.data() + size_t(v) * samples);
    writeRuns(out);
    return {};
}

void InterlacedRows::writeRuns(uint8_t* out) const
{
    const uint8_t* lensPixels = lensPixels_.data();
    uint8_t* pixel = out;
    const Run* run = runs_.data();
    const Run* const fastEnd = run + fastRuns_;
    if (pairsOnly_) {
        // The usual layout, each view's band two columns wide: one store a run.
        for (; run != fastEnd; ++run, pixel += 6) {
            uint32_t colour;
            std::memcpy(&colour, lensPixels + run->offset, 4);
            const uint64_t two = (colour & 0xffffffu) | uint64_t(colour) << 24;
            std::memcpy(pixel, &two, 8);
        }
    }
    for (; run != fastEnd; ++run) {
        uint32_t colour;
        std::memcpy(&colour, lensPixels + run->offset, 4);
        const uint64_t two = (colour & 0xffffffu) | uint64_t(colour) << 24;
        for (int i = 0; i < run->columns; i += 2)
            std::memcpy(pixel + size_t(i) * 3, &two, 8);
        pixel += size_t(run->columns) * 3;
    }
    for (const Run* end = runs_.data() + runs_.size(); run != end; ++run)
        for (int i = 0; i < run->columns; ++i, pixel += 3)
            std::memcpy(pixel, lensPixels + run->offset, 3);
}

gxv::Status InterlacedRows::readAlongLenses(int y, uint8_t* out)
{
    const int view = layout_.viewAt(y);
    const int lens = layout_.lensAt(y);
    if (view != lastView_ || lens != lastLens_) {
        lastView_ = -1;
        if (gxv::Status status = cacheRows(view, across_.first(lens), across_.count(lens)); !status)
            return status;
        blend(view, across_, lens, lensRow_.data());
        auto pixelOfColumn = [&](int i) { return lensRow_.data() + size_t(i) * 3; };
        for (int x = 0; x < printWidth_; ++x)
            along_.apply(x, 3, pixelOfColumn, lastPrintRow_.data() + size_t(x) * 3);
        lastView_ = view;
        lastLens_ = lens;
    }
    std::memcpy(out, lastPrintRow_.data(), lastPrintRow_.size());
    return {};
}

}  // namespace vx_doz
