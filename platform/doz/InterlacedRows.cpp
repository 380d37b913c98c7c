/*
 * Builds each 3-byte-a-pixel print row from the views through a lens layout and two sets of
 * resampling weights: `across_` maps one view axis onto lenses, `along_` maps the other onto the
 * print. Each view has a window of processed view rows in slots chosen by row modulo the slot
 * count; `cacheRows` fills it and `blend` takes weighted sums of its rows. With vertical lenses
 * every view is blended per print row into `lensPixels_`, which the column runs spread across the
 * row. With rotation a print row comes from one view and lens, and the last such row is reused
 * while they stay the same.
 */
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

// Adds weight times each source byte into the running sums; `__restrict` requires that `sums` and
// `source` never overlap.
VX_HOT_LOOP void addWeighted(int32_t* __restrict sums, const uint8_t* __restrict source, int32_t weight,
                             size_t count)
{
    for (size_t i = 0; i < count; ++i)
        sums[i] += weight * int32_t(source[i]);
}

// Turns the fixed-point sums back into bytes, one per sum, through the weights' own conversion.
VX_HOT_LOOP void toSamples(const int32_t* __restrict sums, uint8_t* __restrict out, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        out[i] = ResampleWeights::toSample(sums[i]);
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
    // One view row in the view's own format, 3 or 4 bytes a pixel, before it is reduced to RGB.
    viewRow_.resize(size_t(viewWidth_) * size_t(viewBytesPerPixel_));
    const size_t lenses = size_t(layout_.lensCount());
    Window window;
    // The slots must hold every view row one output needs: `along_` spans view rows without
    // rotation, `across_` spans them with it, since rotation swaps the axes.
    window.slots = rotate_ ? across_.maxTaps() : along_.maxTaps();
    // A window row is a whole RGB view row when rotated, otherwise one RGB sample per lens.
    window.rowBytes = (rotate_ ? size_t(viewWidth_) : lenses) * 3;
    // -1 marks an empty slot, as no row number is negative.
    window.rowInSlot.assign(size_t(window.slots), -1);
    window.bytes.resize(size_t(window.slots) * window.rowBytes);
    windows_.assign(views_.size(), window);
    sums_.resize(window.rowBytes);
    // Rotated reading needs only the lens row and the last print row; the column runs and
    // `lensPixels_` are for vertical lenses alone.
    if (rotate_) {
        lensRow_.resize(window.rowBytes);
        lastPrintRow_.resize(size_t(printWidth_) * 3);
        return;
    }
    // Consecutive print columns showing the same view and lens become one run; with 100 lenses,
    // columns on view 1, lens 0 share entry 1 * 100 + 0 = 100.
    for (int x = 0; x < printWidth_; ++x) {
        const int entry = layout_.viewAt(x) * int(lenses) + layout_.lensAt(x);
        if (runs_.empty() || runs_.back().entry != entry)
            runs_.push_back({entry, 0});
        ++runs_.back().columns;
    }
    // One RGB sample per view and lens, plus a spare byte so the 4-byte read of the last entry
    // stays in the buffer.
    lensPixels_.resize(views_.size() * lenses * 3 + 1);
}

VxStatus InterlacedRows::readRow(int y, uint8_t* out)
{
    if (y < 0 || y >= printHeight_) {
        error_ = "row " + std::to_string(y) + " is outside the interlaced image (" +
                 std::to_string(printHeight_) + " rows)";
        return kVxFailed;
    }
    return rotate_ ? readAlongLenses(y, out) : readAcrossLenses(y, out);
}

VxStatus InterlacedRows::readViewRow(int view, int row)
{
    if (views_[size_t(view)]->ReadScanline(viewRow_.data(), row) != kVxOk) {
        error_ = "cannot read view " + std::to_string(view) + ": " + views_[size_t(view)]->GetLastErrorText();
        return kVxFailed;
    }
    // Four-byte pixels are blended over white in place; only their first three bytes are kept
    // afterwards.
    if (viewBytesPerPixel_ == 4)
        blendOverWhite(viewRow_.data(), size_t(viewWidth_));
    return kVxOk;
}

// The view row just read, as its window keeps it.
void InterlacedRows::keepViewRow(uint8_t* slot) const
{
    const size_t bpp = size_t(viewBytesPerPixel_);
    auto pixelOfColumn = [&](int i) { return viewRow_.data() + size_t(i) * bpp; };
    // Without rotation only one filtered sample per lens survives, taken across the view row's
    // columns.
    if (!rotate_) {
        for (int k = 0; k < layout_.lensCount(); ++k)
            across_.apply(k, 3, pixelOfColumn, slot + size_t(k) * 3);
        return;
    }
    if (bpp == 3) {
        std::memcpy(slot, viewRow_.data(), viewRow_.size());
        return;
    }
    for (size_t x = 0; x < size_t(viewWidth_); ++x)
        std::memcpy(slot + x * 3, viewRow_.data() + x * bpp, 3);
}

VxStatus InterlacedRows::cacheRows(int view, int first, int count)
{
    Window& window = windows_[size_t(view)];
    for (int row = first; row < first + count; ++row) {
        // Row r lives in slot r % slots: with 4 slots, rows 5 to 8 land in slots 1, 2, 3 and 0,
        // and a row already there is not read again.
        int& cached = window.rowInSlot[size_t(row % window.slots)];
        if (cached == row)
            continue;
        // The slot is marked empty until the new row is kept, so a failed read leaves no row
        // claimed by it.
        cached = -1;
        if (VxStatus status = readViewRow(view, row))
            return status;
        keepViewRow(window.slotOf(row));
        cached = row;
    }
    return kVxOk;
}

// One weighted sum over whole window rows at a time: destination d of `weights` for a view
// whose window holds the rows d needs.
void InterlacedRows::blend(int view, const ResampleWeights& weights, int d, uint8_t* out)
{
    Window& window = windows_[size_t(view)];
    const int first = weights.first(d);
    const int32_t* w = weights.weights(d);
    // The sums are cleared on each call, since they are shared by every view and destination.
    std::fill(sums_.begin(), sums_.end(), 0);
    for (int j = 0; j < weights.count(d); ++j)
        addWeighted(sums_.data(), window.slotOf(first + j), w[j], window.rowBytes);
    toSamples(sums_.data(), out, window.rowBytes);
}

VxStatus InterlacedRows::readAcrossLenses(int y, uint8_t* out)
{
    const size_t samples = windows_.front().rowBytes;
    for (int v = 0; v < int(views_.size()); ++v) {
        if (VxStatus status = cacheRows(v, along_.first(y), along_.count(y)))
            return status;
        // Views sit `samples` bytes apart, which is lenses * 3, so entry view * lenses + lens is
        // found at entry * 3.
        blend(v, along_, y, lensPixels_.data() + size_t(v) * samples);
    }
    // Four bytes a pixel (the fourth is overwritten by the next pixel; `lensPixels_` has a spare
    // byte at its end), the row's last pixel on its own so nothing is written past the row.
    uint8_t* pixel = out;
    uint8_t* const last = out + rowBytes() - 3;
    for (const Run& run : runs_) {
        uint32_t colour;
        // Four bytes are copied for speed; the fourth belongs to the next entry or the spare byte.
        std::memcpy(&colour, lensPixels_.data() + size_t(run.entry) * 3, 4);
        for (int i = 0; i < run.columns; ++i, pixel += 3) {
            // The last pixel takes three bytes so nothing is written past the row.
            if (pixel == last) {
                std::memcpy(pixel, &colour, 3);
                break;
            }
            std::memcpy(pixel, &colour, 4);
        }
    }
    return kVxOk;
}

VxStatus InterlacedRows::readAlongLenses(int y, uint8_t* out)
{
    const int view = layout_.viewAt(y);
    const int lens = layout_.lensAt(y);
    if (view != lastView_ || lens != lastLens_) {
        // Cleared first so that a failed read forces the lens row to be rebuilt on the next call.
        lastView_ = -1;
        if (VxStatus status = cacheRows(view, across_.first(lens), across_.count(lens)))
            return status;
        blend(view, across_, lens, lensRow_.data());
        auto pixelOfColumn = [&](int i) { return lensRow_.data() + size_t(i) * 3; };
        // The blended lens row is resampled from view width to print width once and then reused.
        for (int x = 0; x < printWidth_; ++x)
            along_.apply(x, 3, pixelOfColumn, lastPrintRow_.data() + size_t(x) * 3);
        lastView_ = view;
        lastLens_ = lens;
    }
    std::memcpy(out, lastPrintRow_.data(), lastPrintRow_.size());
    return kVxOk;
}

}  // namespace vx_doz
