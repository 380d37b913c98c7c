#include "host/formats/AFramePalette.h"

#include <libimagequant.h>

#include <algorithm>
#include <cmath>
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

constexpr int kCellBits = 5;

// A wanted level with the error carried to it, in sixteenths, bounded so that a level no colour
// reaches cannot pile up error for ever.
int bounded(int sixteenths)
{
    return std::clamp(sixteenths, -64 * 16, 319 * 16);
}
int level(int sixteenths)
{
    return std::clamp((sixteenths + 8) >> 4, 0, 255);
}

}  // namespace

bool AFramePalette::build(const std::vector<uint8_t>& rgb, int width, int height, bool dither,
                          std::string& error)
{
    m_indices.resize(size_t(width) * size_t(height));
    if (keepExactColours(rgb))
        return true;

    std::unique_ptr<liq_attr, void (*)(liq_attr*)> attr(liq_attr_create(), liq_attr_destroy);
    if (!attr || liq_set_max_colors(attr.get(), int(kMaxColours)) != LIQ_OK ||
        liq_set_speed(attr.get(), kQuantizeSpeed) != LIQ_OK) {
        error = "the colour quantizer could not start";
        return false;
    }
    const int stride = int(std::ceil(std::sqrt(double(m_indices.size()) / kPaletteSample)));
    RowSource source{rgb.data(), width, stride};
    std::unique_ptr<liq_image, void (*)(liq_image*)> image(
        liq_image_create_custom(attr.get(), rowOf, &source, (width + stride - 1) / stride,
                                (height + stride - 1) / stride, kLevelGamma),
        liq_image_destroy);
    liq_result* made = nullptr;
    if (!image || liq_image_quantize(image.get(), attr.get(), &made) != LIQ_OK || !made) {
        error = "the colours could not be reduced to a palette";
        return false;
    }
    std::unique_ptr<liq_result, void (*)(liq_result*)> result(made, liq_result_destroy);
    const liq_palette* palette = liq_get_palette(result.get());
    m_colours.clear();
    for (unsigned i = 0; i < palette->count && i < kMaxColours; ++i)
        m_colours.push_back(Colour{palette->entries[i].r, palette->entries[i].g, palette->entries[i].b});
    if (dither)
        widenToExtremes(rgb, width, height, stride);
    map(rgb, width, height, dither);
    return true;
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

// A pixel takes the colour nearest to the centre of its cell of 8 x 8 x 8 levels, found when a
// pixel first falls in the cell: a few levels further at most than the pixel's own nearest, which
// the diffusion carries on like any other error, for a table look-up a pixel.
uint8_t AFramePalette::fillCell(size_t cell, int r, int g, int b)
{
    constexpr int shift = 8 - kCellBits;
    constexpr int half = 1 << (shift - 1);
    const int centre[3] = {(r >> shift << shift) + half, (g >> shift << shift) + half,
                           (b >> shift << shift) + half};
    // Two plain loops, which the compiler turns into vector code.
    const size_t count = m_colours.size();
    int* distances = m_distances.data();
    for (size_t i = 0; i < count; ++i) {
        const int dr = m_channels[0][i] - centre[0], dg = m_channels[1][i] - centre[1];
        const int db = m_channels[2][i] - centre[2];
        distances[i] = dr * dr + dg * dg + db * db;
    }
    const auto best = uint8_t(std::min_element(distances, distances + count) - distances);
    m_nearest[cell] = best;
    m_known[cell >> 6] |= uint64_t(1) << (cell & 63);
    return best;
}

// Each pixel takes the colour nearest to it; dithered, by Floyd-Steinberg over serpentine rows
// with the whole error carried on, in sixteenths of a level: two rows of errors are all it holds
// besides the frame.
void AFramePalette::map(const std::vector<uint8_t>& rgb, int width, int height, bool dither)
{
    // A byte a cell and a bit for whether it is known keep the table within the first-level cache.
    m_nearest.assign(size_t(1) << (3 * kCellBits), 0);
    m_known.assign(m_nearest.size() / 64, 0);
    m_distances.assign(m_colours.size(), 0);
    std::vector<std::array<int, 4>> sixteenths;
    for (const Colour& colour : m_colours)
        sixteenths.push_back({colour[0] * 16, colour[1] * 16, colour[2] * 16, 0});
    for (size_t c = 0; c < 3; ++c) {
        m_channels[c].clear();
        for (const Colour& colour : m_colours)
            m_channels[c].push_back(colour[c]);
    }
    constexpr int shift = 8 - kCellBits;
    auto nearest = [this](int r, int g, int b) {
        const size_t cell =
            size_t((r >> shift) << (2 * kCellBits) | (g >> shift) << kCellBits | (b >> shift));
        return m_known[cell >> 6] >> (cell & 63) & 1 ? m_nearest[cell] : fillCell(cell, r, g, b);
    };
    if (!dither) {
        for (size_t i = 0; i < m_indices.size(); ++i)
            m_indices[i] = nearest(rgb[i * 3], rgb[i * 3 + 1], rgb[i * 3 + 2]);
        return;
    }
    // The top and bottom halves are diffused side by side, a pixel of each in turn: each pixel
    // waits on the one before it, and two independent runs keep the processor busy while it does.
    // The halves' seam starts afresh, a single row without error carried into it.
    struct Run {
        int first, last;  // rows
        std::vector<int> here, below;
        const uint8_t* source;
        uint8_t* index;
        int* error;
        int* next;
        std::ptrdiff_t step;
    };
    const int middle = height / 2;
    Run runs[2] = {{0, middle, {}, {}, nullptr, nullptr, nullptr, nullptr, 0},
                   {middle, height, {}, {}, nullptr, nullptr, nullptr, nullptr, 0}};
    for (Run& run : runs) {
        run.here.assign(size_t(width + 2) * 3, 0);
        run.below.assign(run.here.size(), 0);
    }
    auto startRow = [&](Run& run, int y) {
        std::fill(run.below.begin(), run.below.end(), 0);
        const bool forward = y % 2 == 0;
        const int x = forward ? 0 : width - 1;
        run.step = forward ? 3 : -3;
        run.source = rgb.data() + (size_t(y) * size_t(width) + size_t(x)) * 3;
        run.index = m_indices.data() + size_t(y) * size_t(width) + size_t(x);
        run.error = run.here.data() + size_t(x + 1) * 3;
        run.next = run.below.data() + size_t(x + 1) * 3;
    };
    auto diffuse = [&](Run& run) {
        const int r = bounded(run.source[0] * 16 + run.error[0]);
        const int g = bounded(run.source[1] * 16 + run.error[1]);
        const int b = bounded(run.source[2] * 16 + run.error[2]);
        const uint8_t chosen = nearest(level(r), level(g), level(b));
        *run.index = chosen;
        const int left[3] = {r - sixteenths[chosen][0], g - sixteenths[chosen][1], b - sixteenths[chosen][2]};
        const std::ptrdiff_t step = run.step;
        for (std::ptrdiff_t c = 0; c < 3; ++c) {
            // The parts add up to the whole error, so none is lost to rounding.
            const int ahead = left[c] * 7 >> 4, behind = left[c] * 3 >> 4, under = left[c] * 5 >> 4;
            run.error[c + step] += ahead;
            run.next[c - step] += behind;
            run.next[c] += under;
            run.next[c + step] += left[c] - ahead - behind - under;
        }
        run.source += step;
        run.index += step / 3;
        run.error += step;
        run.next += step;
    };
    for (int row = 0; row < height - middle; ++row) {
        const bool both = runs[0].first + row < runs[0].last;
        if (both)
            startRow(runs[0], runs[0].first + row);
        startRow(runs[1], runs[1].first + row);
        for (int n = 0; n < width; ++n) {
            if (both)
                diffuse(runs[0]);
            diffuse(runs[1]);
        }
        for (Run& run : runs)
            std::swap(run.here, run.below);
    }
}
