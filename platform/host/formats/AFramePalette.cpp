#include "host/formats/AFramePalette.h"

#include <libimagequant.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

constexpr size_t kMaxColours = 256;

// libimagequant chooses the palette from every stride-th pixel of every stride-th row, read
// through a callback rather than from a four-byte copy of the frame: a quarter of a million
// pixels tell a frame's colours as well as all of them, and the library's time grows with them.
constexpr size_t kPaletteSample = 250000;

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

// Its fastest setting: slower ones bought no measurable gain on gradients or photographs once
// the frame is diffused here, and cost most of the preview's time on job A.
constexpr int kQuantizeSpeed = 10;
// The gamma at which libimagequant's internal values are the 8-bit levels themselves, so the
// palette is chosen in the space the diffusion works in.
constexpr double kLevelGamma = 0.5499;

// How far from the palette's end in a channel a colour is moved with the end.
static int kMaxReach = getenv("XBAND") ? atoi(getenv("XBAND")) : 16;

constexpr int kCellBits = 5;
constexpr uint32_t kUnknown = 0xffffffffu;

}  // namespace

bool AFramePalette::build(const std::vector<uint8_t>& rgb, int width, int height, bool dither,
                          std::string& error)
{
    m_indices.resize(size_t(width) * size_t(height));
    if (keepExactColours(rgb))
        return true;

    std::unique_ptr<liq_attr, void (*)(liq_attr*)> attr(liq_attr_create(), liq_attr_destroy);
    if (!attr || liq_set_max_colors(attr.get(), int(kMaxColours)) != LIQ_OK ||
        liq_set_speed(attr.get(), getenv("XSPEED") ? atoi(getenv("XSPEED")) : kQuantizeSpeed) != LIQ_OK) {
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
        widenToExtremes(rgb);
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
// black would stay grey along that edge. The colours near each end of a channel are moved out to
// the frame's own extreme, those further in less, the middle not at all.
void AFramePalette::widenToExtremes(const std::vector<uint8_t>& rgb)
{
    for (size_t c = 0; c < 3; ++c) {
        int frameLow = 255, frameHigh = 0;
        for (size_t i = c; i < rgb.size(); i += 3) {
            frameLow = std::min<int>(frameLow, rgb[i]);
            frameHigh = std::max<int>(frameHigh, rgb[i]);
        }
        int low = 255, high = 0;
        for (const Colour& colour : m_colours) {
            low = std::min<int>(low, colour[c]);
            high = std::max<int>(high, colour[c]);
        }
        if (high <= low)
            continue;
        const double to = std::max(frameLow, low - kMaxReach), from = std::min(frameHigh, high + kMaxReach);
        const double scale = (from - to) / (high - low);
        for (Colour& colour : m_colours)
            colour[c] = uint8_t(std::clamp(std::lround(to + (colour[c] - low) * scale), 0L, 255L));
    }
}

// The nearest colour exactly, searched among the few that can be nearest anywhere in the pixel's
// cell: those no further from the cell's centre than the closest one plus the cell's diagonal.
// Each cell's list is made when a pixel first falls in it.
uint8_t AFramePalette::nearest(int r, int g, int b)
{
    constexpr int shift = 8 - kCellBits;
    const size_t cell = size_t((r >> shift) << (2 * kCellBits) | (g >> shift) << kCellBits | (b >> shift));
    if (m_cellStart[cell] == kUnknown)
        listCandidates(cell, (r >> shift << shift), (g >> shift << shift), (b >> shift << shift));
    int best = 0, bestDistance = 1 << 30;
    for (uint32_t k = m_cellStart[cell]; k < m_cellEnd[cell]; ++k) {
        // In order of distance from the cell's centre: once none further on can be closer, stop.
        if (m_candidates[k].nearestSquared > bestDistance)
            break;
        const Colour& colour = m_colours[m_candidates[k].index];
        const int distance = (colour[0] - r) * (colour[0] - r) + (colour[1] - g) * (colour[1] - g) +
                             (colour[2] - b) * (colour[2] - b);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = m_candidates[k].index;
        }
    }
    return uint8_t(best);
}

// The colours that can be nearest somewhere in a cell are those no further from its centre than
// the closest one plus the cell's diagonal; each is listed with how close to it a pixel of the
// cell may be, nearest first.
void AFramePalette::listCandidates(size_t cell, int r, int g, int b)
{
    constexpr int side = 1 << (8 - kCellBits);
    const double centre[3] = {r + (side - 1) / 2.0, g + (side - 1) / 2.0, b + (side - 1) / 2.0};
    const double halfDiagonal = (side - 1) * std::sqrt(3.0) / 2;
    std::vector<std::pair<double, uint8_t>>& distances = m_distances;
    distances.clear();
    double closest = 1e9;
    for (size_t i = 0; i < m_colours.size(); ++i) {
        double sum = 0;
        for (size_t c = 0; c < 3; ++c)
            sum += (m_colours[i][c] - centre[c]) * (m_colours[i][c] - centre[c]);
        distances.emplace_back(std::sqrt(sum), uint8_t(i));
        closest = std::min(closest, distances.back().first);
    }
    std::sort(distances.begin(), distances.end());
    m_cellStart[cell] = uint32_t(m_candidates.size());
    for (const auto& [distance, index] : distances) {
        if (distance > closest + 2 * halfDiagonal + 0.5)
            break;
        const double nearest = std::max(0.0, distance - halfDiagonal - 0.5);
        m_candidates.push_back(Candidate{index, int(nearest * nearest)});
    }
    m_cellEnd[cell] = uint32_t(m_candidates.size());
}

// Each pixel takes the colour nearest to it; dithered, by Floyd-Steinberg over serpentine rows
// with the whole error carried on in 8-bit levels: two rows of errors are all it holds besides
// the frame.
void AFramePalette::map(const std::vector<uint8_t>& rgb, int width, int height, bool dither)
{
    const float carried = dither ? 1.0f : 0.0f;
    m_cellStart.assign(size_t(1) << (3 * kCellBits), kUnknown);
    m_cellEnd.assign(m_cellStart.size(), 0);
    m_candidates.clear();
    std::vector<float> here(size_t(width + 2) * 3, 0.0f), below(here.size(), 0.0f);
    for (int y = 0; y < height; ++y) {
        std::fill(below.begin(), below.end(), 0.0f);
        const bool forward = y % 2 == 0;
        const int step = forward ? 1 : -1;
        for (int n = 0; n < width; ++n) {
            const int x = forward ? n : width - 1 - n;
            const size_t pixel = size_t(y) * size_t(width) + size_t(x);
            float wanted[3];
            int level[3];
            for (size_t c = 0; c < 3; ++c) {
                // Bounded, so that a level no colour reaches cannot pile up error for ever.
                wanted[c] = std::clamp(rgb[pixel * 3 + c] + here[size_t(x + 1) * 3 + c], -64.0f, 319.0f);
                level[c] = int(std::clamp(wanted[c], 0.0f, 255.0f) + 0.5f);
            }
            const uint8_t index = nearest(level[0], level[1], level[2]);
            m_indices[pixel] = index;
            for (size_t c = 0; c < 3; ++c) {
                const float error = (wanted[c] - m_colours[index][c]) * carried;
                here[size_t(x + 1 + step) * 3 + c] += error * (7.0f / 16);
                below[size_t(x + 1 - step) * 3 + c] += error * (3.0f / 16);
                below[size_t(x + 1) * 3 + c] += error * (5.0f / 16);
                below[size_t(x + 1 + step) * 3 + c] += error * (1.0f / 16);
            }
        }
        std::swap(here, below);
    }
}
