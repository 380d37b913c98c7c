#include "host/formats/AFramePalette.h"

#include "work/CpuClones.h"

#include <libimagequant.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace {

constexpr size_t kMaxColours = 256;

// libimagequant chooses the palette from every stride-th pixel of every stride-th row, read
// through a callback rather than from a four-byte copy of the frame: fifty thousand pixels
// tell a frame's colours as well as millions, and the library's time grows with them.
constexpr size_t kPaletteSample = 50000;

struct RowSource {
    const uint8_t* rgb;
    int width;
    int stride;
};

void rowOf(liq_color out[], int row, int width, void* user)
{
    const RowSource& source = *static_cast<const RowSource*>(user);
    const size_t step = size_t(source.stride) * 3;
    const uint8_t* p = source.rgb + size_t(row) * size_t(source.stride) * size_t(source.width) * 3;
    for (int x = 0; x < width; ++x, p += step)
        out[x] = liq_color{p[0], p[1], p[2], 255};
}

// Slower settings gave the same block averages on gradients and photographs once the frame is
// diffused here, and cost a third more time on job A's preview; faster ones the same time.
constexpr int kQuantizeSpeed = 8;
// The gamma at which libimagequant's internal values are the 8-bit levels themselves, so the
// palette is chosen in the space the diffusion works in.
constexpr double kLevelGamma = 0.5499;

// How far a channel's outermost colours may be moved out to the frame's extremes: enough for the
// shortfall of cluster means, not so far that a stray pixel stretches the whole palette.
constexpr int kMaxReach = 16;

}  // namespace

gxv::Status AFramePalette::build(const std::vector<uint8_t>& rgb, int width, int height, bool dither)
{
    m_indices.resize(size_t(width) * size_t(height));
    if (keepExactColours(rgb))
        return gxv::Status::ok();

    std::unique_ptr<liq_attr, void (*)(liq_attr*)> attr(liq_attr_create(), liq_attr_destroy);
    if (!attr || liq_set_max_colors(attr.get(), int(kMaxColours)) != LIQ_OK ||
        liq_set_speed(attr.get(), kQuantizeSpeed) != LIQ_OK)
        return gxv::Status::failure("the colour quantizer could not start");
    const int stride = int(std::ceil(std::sqrt(double(m_indices.size()) / kPaletteSample)));
    RowSource source{rgb.data(), width, stride};
    std::unique_ptr<liq_image, void (*)(liq_image*)> image(
        liq_image_create_custom(attr.get(), rowOf, &source, (width + stride - 1) / stride,
                                (height + stride - 1) / stride, kLevelGamma),
        liq_image_destroy);
    liq_result* made = nullptr;
    if (!image || liq_image_quantize(image.get(), attr.get(), &made) != LIQ_OK || !made)
        return gxv::Status::failure("the colours could not be reduced to a palette");
    std::unique_ptr<liq_result, void (*)(liq_result*)> result(made, liq_result_destroy);
    const liq_palette* palette = liq_get_palette(result.get());
    m_colours.clear();
    for (unsigned i = 0; i < palette->count && i < kMaxColours; ++i)
        m_colours.push_back(Colour{palette->entries[i].r, palette->entries[i].g, palette->entries[i].b});
    if (dither)
        widenToExtremes(rgb, width, height, stride);
    map(rgb, width, height, dither);
    return gxv::Status::ok();
}

// Colours are gathered in a small open-addressed table until a 257th turns up.
bool AFramePalette::keepExactColours(const std::vector<uint8_t>& rgb)
{
    constexpr int kTableBits = 10;  // four slots a colour keep the probes short
    constexpr size_t kTable = size_t(1) << kTableBits;
    constexpr uint32_t kEmpty = 0xffffffffu;
    std::vector<uint32_t> keys(kTable, kEmpty);
    std::vector<uint8_t> slotIndex(kTable, 0);
    m_colours.clear();
    uint32_t lastKey = kEmpty;
    uint8_t lastIndex = 0;
    for (size_t i = 0; i < m_indices.size(); ++i) {
        const uint8_t* p = &rgb[i * 3];
        const uint32_t key = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
        if (key != lastKey) {
            size_t slot = (key * 2654435761u) >> (32 - kTableBits);
            while (keys[slot] != kEmpty && keys[slot] != key)
                slot = (slot + 1) & (kTable - 1);
            if (keys[slot] == kEmpty) {
                if (m_colours.size() == kMaxColours)
                    return false;
                keys[slot] = key;
                slotIndex[slot] = uint8_t(m_colours.size());
                m_colours.push_back(Colour{p[0], p[1], p[2]});
            }
            lastKey = key;
            lastIndex = slotIndex[slot];
        }
        m_indices[i] = lastIndex;
    }
    return true;
}

// A palette's colours are the means of the pixels they stand for, so its range in each channel
// falls short of the frame's, and no diffusion reaches a level outside it: a gradient running to
// black would stay grey along that edge. Each channel of the palette is stretched out towards
// the frame's own extremes, as the palette's sample of pixels shows them.
void AFramePalette::widenToExtremes(const std::vector<uint8_t>& rgb, int width, int height, int stride)
{
    uint8_t lowR = 255, lowG = 255, lowB = 255, highR = 0, highG = 0, highB = 0;
    for (size_t y = 0; y < size_t(height); y += size_t(stride))
        for (size_t i = y * size_t(width) * 3, end = i + size_t(width) * 3; i < end;
             i += size_t(stride) * 3) {
            lowR = std::min(lowR, rgb[i]);
            highR = std::max(highR, rgb[i]);
            lowG = std::min(lowG, rgb[i + 1]);
            highG = std::max(highG, rgb[i + 1]);
            lowB = std::min(lowB, rgb[i + 2]);
            highB = std::max(highB, rgb[i + 2]);
        }
    const uint8_t frameLows[3] = {lowR, lowG, lowB}, frameHighs[3] = {highR, highG, highB};
    for (size_t c = 0; c < 3; ++c) {
        int low = 255, high = 0;
        for (const Colour& colour : m_colours) {
            low = std::min<int>(low, colour[c]);
            high = std::max<int>(high, colour[c]);
        }
        if (high <= low)
            continue;
        const double to = std::max<int>(frameLows[c], low - kMaxReach);
        const double from = std::min<int>(frameHighs[c], high + kMaxReach);
        const double scale = (from - to) / (high - low);
        for (Colour& colour : m_colours)
            colour[c] = uint8_t(std::clamp(std::lround(to + (colour[c] - low) * scale), 0L, 255L));
    }
}

namespace {

// The loops that look at every pixel or every colour: the base x86-64 set has no minimum or
// maximum across 32-bit lanes, which bound every pixel and find the nearest colour.
#define GXV_NEAREST_LOOP [[gnu::noinline]] GXV_CLONED_FOR("avx2", "sse4.1", "default")
#define GXV_DIFFUSION_LOOP GXV_CLONED_FOR("avx2", "sse4.1", "default")

// A pixel takes the colour nearest to the centre of its cell of 8 x 8 x 8 levels, found when a
// pixel first falls in the cell: a few levels further at most than the pixel's own nearest, which
// the diffusion carries on like any other error, for a table look-up a pixel. A byte a cell and a
// bit for whether it is known keep the table within the first-level cache.
class CellColours {
public:
    static constexpr int kBits = 5;  // a cell's side, as bits of a level
    static constexpr int kShift = 8 - kBits;

    explicit CellColours(const std::vector<AFramePalette::Colour>& colours)
        : m_nearest(size_t(1) << (3 * kBits)), m_known(m_nearest.size() / 64)
    {
        for (int c = 0; c < 3; ++c)
            for (const AFramePalette::Colour& colour : colours)
                m_channels[c].push_back(colour[c]);
    }
    static size_t cellOf(int r, int g, int b)
    {
        return size_t((r >> kShift) << (2 * kBits) | (g >> kShift) << kBits | (b >> kShift));
    }
    uint8_t colourOf(size_t cell)
    {
        return m_known[cell >> 6] >> (cell & 63) & 1 ? m_nearest[cell] : fill(cell);
    }
    // For loops that keep the table's whereabouts in registers.
    const uint8_t* nearest() const { return m_nearest.data(); }
    const uint64_t* known() const { return m_known.data(); }

    GXV_NEAREST_LOOP uint8_t fill(size_t cell)
    {
        constexpr int half = 1 << (kShift - 1);
        constexpr size_t mask = (size_t(1) << kBits) - 1;
        const int centre[3] = {int(cell >> (2 * kBits)) << kShift | half,
                               int(cell >> kBits & mask) << kShift | half, int(cell & mask) << kShift | half};
        // Each distance with its colour's index in the low byte: the least of them is the
        // nearest colour, the first of equals as a search would find it, in one loop the
        // compiler turns into vector code.
        int least = std::numeric_limits<int>::max();
        for (size_t i = 0; i < m_channels[0].size(); ++i) {
            const int dr = m_channels[0][i] - centre[0], dg = m_channels[1][i] - centre[1];
            const int db = m_channels[2][i] - centre[2];
            least = std::min(least, (dr * dr + dg * dg + db * db) << 8 | int(i));
        }
        const auto best = uint8_t(least & 0xff);
        m_nearest[cell] = best;
        m_known[cell >> 6] |= uint64_t(1) << (cell & 63);
        return best;
    }

private:
    std::vector<uint8_t> m_nearest;
    std::vector<uint64_t> m_known;
    std::vector<int> m_channels[3];  // the colours' levels, channel by channel
};

// A pixel's red, green and blue (and a spare lane) in sixteenths of a level, so that its error
// is carried and split in one vector register.
using Lanes = int32_t __attribute__((vector_size(16)));

Lanes clamped(Lanes v, Lanes low, Lanes high)
{
    v = v < low ? low : v;
    return v > high ? high : v;
}

// Rows of several bands of the frame travelling the same way, diffused a pixel of each band in
// turn: each pixel waits on the one before it, and independent runs keep the processor busy
// while it does. A band's row buffer holds the error carried down from its row above; as the
// row goes, the error for the row below is gathered in registers and written behind the pixel,
// where the buffer has been read.
struct BandRow {
    const uint8_t* source;  // the row's first pixel
    uint8_t* indices;
    Lanes* errors;  // the buffer's entry for the first pixel, with one spare either side
};

template <int Count>
[[gnu::always_inline]] inline void diffuseRows(const BandRow* rows, int width, bool forward,
                                               CellColours& cells, const Lanes* sixteenths)
{
    // A wanted level with the error carried to it is bounded, so that a level no colour
    // reaches cannot pile up error for ever.
    const Lanes low = {-64 * 16, -64 * 16, -64 * 16, 0}, high = {319 * 16, 319 * 16, 319 * 16, 0};
    constexpr int bits = CellColours::kBits, last = (1 << bits) - 1;
    const Lanes lowestCell = {0, 0, 0, 0}, highestCell = {last, last, last, 0};
    const uint8_t* nearest = cells.nearest();
    const uint64_t* known = cells.known();
    const uint8_t* source[Count];
    uint8_t* indices[Count];
    Lanes* errors[Count];
    // The error still to be placed: on the next pixel, and in the row below, under the pixel
    // behind and under this one.
    Lanes ahead[Count], behind[Count], under[Count];
    for (int k = 0; k < Count; ++k) {
        source[k] = rows[k].source;
        indices[k] = rows[k].indices;
        errors[k] = rows[k].errors;
        ahead[k] = behind[k] = under[k] = Lanes{};
    }
    const std::ptrdiff_t step = forward ? 1 : -1;
    std::ptrdiff_t x = forward ? 0 : width - 1;
    for (int n = 0; n < width; ++n, x += step) {
#pragma GCC unroll 4
        for (int k = 0; k < Count; ++k) {
            const uint8_t* p = source[k] + x * 3;
            const Lanes wanted =
                clamped(Lanes{p[0], p[1], p[2], 0} * 16 + errors[k][x] + ahead[k], low, high);
            // The cell of the level the wanted value rounds to.
            const Lanes cell = clamped((wanted + 8) >> (4 + CellColours::kShift), lowestCell, highestCell);
            const size_t at = size_t(cell[0] << (2 * bits) | cell[1] << bits | cell[2]);
            const uint8_t chosen = known[at >> 6] >> (at & 63) & 1 ? nearest[at] : cells.fill(at);
            indices[k][x] = chosen;
            // Split as Floyd and Steinberg's 7, 3, 5 and 1 sixteenths, the last part taking what
            // rounding left so that no error is lost.
            const Lanes left = wanted - sixteenths[chosen];
            const Lanes twice = left + left, four = twice + twice;
            const Lanes next = (four + four - left) >> 4, back = (twice + left) >> 4;
            const Lanes down = (four + left) >> 4;
            errors[k][x - step] = behind[k] + back;
            behind[k] = under[k] + down;
            under[k] = left - next - back - down;
            ahead[k] = next;
        }
    }
    for (int k = 0; k < Count; ++k)
        errors[k][x - step] = behind[k];
}

constexpr int kBands = 4;

GXV_DIFFUSION_LOOP void diffuseBandRows(const BandRow* rows, int count, int width, bool forward,
                                        CellColours& cells, const Lanes* sixteenths)
{
    if (count == kBands)
        return diffuseRows<kBands>(rows, width, forward, cells, sixteenths);
    for (int k = 0; k < count; ++k)
        diffuseRows<1>(rows + k, width, forward, cells, sixteenths);
}

}  // namespace

// Each pixel takes the colour nearest to it; dithered, by Floyd-Steinberg over serpentine rows
// with the whole error carried on, in sixteenths of a level: a row of errors a band is all it
// holds besides the frame.
void AFramePalette::map(const std::vector<uint8_t>& rgb, int width, int height, bool dither)
{
    CellColours cells(m_colours);
    if (!dither) {
        for (size_t i = 0; i < m_indices.size(); ++i)
            m_indices[i] = cells.colourOf(CellColours::cellOf(rgb[i * 3], rgb[i * 3 + 1], rgb[i * 3 + 2]));
        return;
    }
    std::vector<Lanes> sixteenths(kMaxColours, Lanes{});
    for (size_t i = 0; i < m_colours.size(); ++i)
        sixteenths[i] = Lanes{m_colours[i][0], m_colours[i][1], m_colours[i][2], 0} * 16;
    // The frame is cut into bands of rows diffused side by side; each band's first row starts
    // afresh, without error carried into it from the band above.
    const int bandRows = (height + kBands - 1) / kBands;
    std::vector<Lanes> buffers[kBands];
    for (std::vector<Lanes>& buffer : buffers)
        buffer.assign(size_t(width) + 2, Lanes{});
    for (int row = 0; row < bandRows; ++row) {
        BandRow rows[kBands];
        int count = 0;
        for (int k = 0; k < kBands && k * bandRows + row < height; ++k, ++count) {
            const size_t y = size_t(k * bandRows + row);
            rows[k] = {rgb.data() + y * size_t(width) * 3, m_indices.data() + y * size_t(width),
                       buffers[k].data() + 1};
        }
        diffuseBandRows(rows, count, width, row % 2 == 0, cells, sixteenths.data());
    }
}
