#include "color/RgbLookupCube.h"

#include <algorithm>
#include <array>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define GXV_CUBE_SSE41 1
#endif

namespace {

// A cell's side in fixed point: a level lies 0 to 256 parts of its cell above the node below.
constexpr uint32_t kOne = 256;

// The 16-bit input level of node i, spread over the whole range as LittleCMS spreads its own.
inline uint16_t nodeLevel(int i)
{
    return uint16_t((i * 65535 + (RgbLookupCube::kSide - 1) / 2) / (RgbLookupCube::kSide - 1));
}

// Node below an input level, and how far above it the level lies in 256ths of the cell. 255
// is taken as the top of the last cell, so the node above is always inside the cube.
struct Cell {
    std::array<uint8_t, 256> node;
    std::array<uint16_t, 256> offset;
    Cell()
    {
        constexpr int kCells = RgbLookupCube::kSide - 1;
        for (int v = 0; v < 256; ++v) {
            const int scaled = (v * kCells * int(kOne) + 127) / 255;  // in 256ths of a cell
            node[size_t(v)] = uint8_t(std::min(scaled / int(kOne), kCells - 1));
            offset[size_t(v)] = uint16_t(scaled - node[size_t(v)] * int(kOne));
        }
    }
};
const Cell kCell;

// A sum of 256ths of 16-bit nodes to 8 bits, rounded: sum * 255 / (256 * 65535) is
// sum / (256 * 257), with no 64-bit product on the way.
inline uint8_t toByte(uint32_t sum)
{
    constexpr uint32_t kFull = kOne * 257;
    return uint8_t((sum + kFull / 2) / kFull);
}

// The tetrahedron of a cell that holds a point is the walk from its lowest to its highest
// corner along the axes in the order of the point's offsets, largest first. Indexed by the
// three comparisons r >= g, g >= b, r >= b; two of the eight cannot happen.
struct Walk {
    uint8_t first, second, third;  // axes: 0 red, 1 green, 2 blue
};
constexpr Walk kWalks[8] = {
    {2, 1, 0}, {0, 1, 2}, {1, 2, 0}, {1, 0, 2}, {2, 0, 1}, {0, 2, 1}, {0, 1, 2}, {0, 1, 2},
};

}  // namespace

RgbLookupCube::RgbLookupCube(int channels, const Filler& fill) : m_channels(channels)
{
    const size_t nodes = size_t(kSide) * kSide * kSide;
    std::vector<uint16_t> rgb(nodes * 3);
    size_t i = 0;
    for (int r = 0; r < kSide; ++r)
        for (int g = 0; g < kSide; ++g)
            for (int b = 0; b < kSide; ++b) {
                rgb[i++] = nodeLevel(r);
                rgb[i++] = nodeLevel(g);
                rgb[i++] = nodeLevel(b);
            }
    m_nodes.resize(nodes * size_t(channels));
    fill(rgb.data(), m_nodes.data(), nodes);
    m_recent.assign(kRecent, 0);
}

void RgbLookupCube::convert(const uint8_t* in, uint8_t* out, size_t pixels) const
{
    if (m_channels == 4)
        convertRow<4>(in, out, pixels);
    else
        convertRow<3>(in, out, pixels);
}

namespace {

inline uint32_t colourAt(const uint8_t* rgb)
{
    return uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | rgb[2];
}

}  // namespace

// Most pixels of a print repeat the one above (a view row spans several print rows, often
// whole) or the one to their left (a view pixel spans several print pixels under a lens).
// Runs of pixels like the row above are skipped a block at a time; in the other blocks the
// pixels unlike the ones above are listed without a branch a pixel, since which of them
// repeat follows no pattern a branch predictor could learn, and only those are compared
// with their left neighbours and then looked up.
template <int N>
void RgbLookupCube::convertRow(const uint8_t* in, uint8_t* out, size_t pixels) const
{
    constexpr size_t kBlock = 16;
    if (pixels == 0)
        return;
    if (m_directRowsLeft > 0) {
        --m_directRowsLeft;
        convertDirect<N>(in, out, pixels);
        return;
    }
    if (m_rowOutputs.size() < pixels) {
        // The row above a first row is white, so that every remembered pixel is a true pair.
        m_rowBytes.resize(pixels * 3, 255);
        m_rowOutputs.resize(pixels, lookUp<N>(0xffffff));
        m_changed.resize(pixels);
    }
    uint8_t* above = m_rowBytes.data();
    uint32_t* outputs = m_rowOutputs.data();
    uint32_t* changed = m_changed.data();
    size_t count = 0;
    for (size_t start = 0; start < pixels; start += kBlock) {
        const size_t bytes = std::min(kBlock, pixels - start) * 3;
        if (std::memcmp(in + start * 3, above + start * 3, bytes) == 0)
            continue;
        for (size_t i = 0; i < bytes; i += 3) {
            changed[count] = uint32_t(start + i / 3);
            count += colourAt(in + start * 3 + i) != colourAt(above + start * 3 + i);
        }
        std::memcpy(above + start * 3, in + start * 3, bytes);
    }
    for (size_t i = 0; i < count; ++i) {
        const size_t p = changed[i];
        const uint32_t colour = colourAt(in + p * 3);
        outputs[p] = p > 0 && colour == colourAt(in + p * 3 - 3) ? outputs[p - 1] : lookUp<N>(colour);
    }
    if (count * 4 > pixels * 3)
        m_directRowsLeft = kDirectRows;
    if (N == 4) {
        // The outputs are packed as their bytes lie, so a row of them is the row of pixels.
        std::memcpy(out, outputs, pixels * 4);
        return;
    }
    for (size_t p = 0; p < pixels; ++p, out += N)
        std::memcpy(out, &outputs[p], N);
}

// The row above is left as it is, a true pair of bytes and outputs still, only older.
template <int N>
void RgbLookupCube::convertDirect(const uint8_t* in, uint8_t* out, size_t pixels) const
{
    uint32_t previous = colourAt(in) + 1;  // no colour: the first pixel is looked up
    uint32_t last = 0;
    for (size_t p = 0; p < pixels; ++p, in += 3, out += N) {
        const uint32_t colour = colourAt(in);
        if (colour != previous) {
            last = lookUp<N>(colour);
            previous = colour;
        }
        std::memcpy(out, &last, N);
    }
}

namespace {

// The corners of the tetrahedron that holds a colour, and its offsets in the cell sorted, the
// largest first: the weights of the corners are their differences.
struct Tetrahedron {
    const uint16_t *c000, *a, *b, *c111;
    uint32_t w0, w1, w2;
};

template <int N>
inline Tetrahedron tetrahedronOf(const uint16_t* nodes, uint32_t colour)
{
    constexpr size_t kSide = RgbLookupCube::kSide;
    const uint8_t rgb[3] = {uint8_t(colour >> 16), uint8_t(colour >> 8), uint8_t(colour)};
    const size_t strides[3] = {size_t(N) * kSide * kSide, size_t(N) * kSide, size_t(N)};
    const int offsets[3] = {kCell.offset[rgb[0]], kCell.offset[rgb[1]], kCell.offset[rgb[2]]};
    const uint16_t* c000 = nodes + kCell.node[rgb[0]] * strides[0] + kCell.node[rgb[1]] * strides[1] +
                           kCell.node[rgb[2]] * strides[2];
    // Chosen by table rather than by branches: a print's colours pick the tetrahedron at
    // random, which a branch predictor cannot follow.
    const Walk walk = kWalks[(offsets[0] >= offsets[1]) << 2 | (offsets[1] >= offsets[2]) << 1 |
                             (offsets[0] >= offsets[2])];
    const uint16_t* a = c000 + strides[walk.first];
    return {c000,
            a,
            a + strides[walk.second],
            c000 + strides[0] + strides[1] + strides[2],
            uint32_t(offsets[walk.first]),
            uint32_t(offsets[walk.second]),
            uint32_t(offsets[walk.third])};
}

// Interpolation is the rare, slow path of a lookup: out of line, and with internal linkage
// so that the row loops reach it without going through the library's symbol table.
template <int N>
[[gnu::noinline]] uint32_t interpolate(const uint16_t* nodes, uint32_t colour)
{
    const Tetrahedron t = tetrahedronOf<N>(nodes, colour);
    uint8_t out[4] = {};
    // The weights of c000, a, b and c111 sum to 256.
    for (int c = 0; c < N; ++c)
        out[c] = toByte((kOne - t.w0) * t.c000[c] + (t.w0 - t.w1) * t.a[c] + (t.w1 - t.w2) * t.b[c] +
                        t.w2 * t.c111[c]);
    uint32_t packed;
    std::memcpy(&packed, out, 4);
    return packed;
}

#ifdef GXV_CUBE_SSE41
// The four channels of a CMYK node at once: each corner's 16-bit samples are paired with the
// next corner's and multiplied by the two weights in one step (the samples shifted by 32768 to
// fit signed 16 bits, which the weights, summing to 256, give back), then rounded to bytes as
// toByte() does: sum / (256 * 257) is (sum / 256) * 65281 / 2^24 for every sum a cell makes.
[[gnu::noinline, gnu::target("sse4.1")]] uint32_t interpolateFour(const uint16_t* nodes, uint32_t colour)
{
    const Tetrahedron t = tetrahedronOf<4>(nodes, colour);
    auto corner = [](const uint16_t* node) {
        return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(node));
    };
    const __m128i shift = _mm_set1_epi16(int16_t(0x8000));
    const __m128i first = _mm_xor_si128(_mm_unpacklo_epi16(corner(t.c000), corner(t.a)), shift);
    const __m128i second = _mm_xor_si128(_mm_unpacklo_epi16(corner(t.b), corner(t.c111)), shift);
    __m128i sum =
        _mm_add_epi32(_mm_madd_epi16(first, _mm_set1_epi32(int((t.w0 - t.w1) << 16 | (kOne - t.w0)))),
                      _mm_madd_epi16(second, _mm_set1_epi32(int(t.w2 << 16 | (t.w1 - t.w2)))));
    sum = _mm_add_epi32(sum, _mm_set1_epi32(int(32768 * kOne + kOne * 257 / 2)));
    sum = _mm_srli_epi32(_mm_mullo_epi32(_mm_srli_epi32(sum, 8), _mm_set1_epi32(65281)), 24);
    sum = _mm_packus_epi32(sum, sum);
    return uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(sum, sum)));
}

const bool kHasSse41 = __builtin_cpu_supports("sse4.1");
#endif

}  // namespace

template <int N>
[[gnu::always_inline]] inline uint32_t RgbLookupCube::lookUp(uint32_t colour) const
{
    const size_t slot = (colour * 2654435761u) >> (32 - kRecentBits);
    // The colour + 1 above its outputs, so that one read finds both.
    const uint64_t entry = m_recent[slot];
    if (uint32_t(entry >> 32) == colour + 1)
        return uint32_t(entry);
#ifdef GXV_CUBE_SSE41
    const uint32_t packed = N == 4 && kHasSse41 ? interpolateFour(m_nodes.data(), colour)
                                                : interpolate<N>(m_nodes.data(), colour);
#else
    const uint32_t packed = interpolate<N>(m_nodes.data(), colour);
#endif
    m_recent[slot] = uint64_t(colour + 1) << 32 | packed;
    return packed;
}
