#include "color/RgbLookupCube.h"

#include <algorithm>
#include <array>

namespace {

constexpr int kStep = 5;

// Node below an input level, and how far above it the level lies (0 to 5). 255 is taken as
// the top of the last cell, so the node above is always inside the cube.
struct Cell {
    std::array<uint8_t, 256> node;
    std::array<uint8_t, 256> offset;
    Cell()
    {
        for (int v = 0; v < 256; ++v) {
            node[size_t(v)] = uint8_t(std::min(v / kStep, RgbLookupCube::kSide - 2));
            offset[size_t(v)] = uint8_t(v - node[size_t(v)] * kStep);
        }
    }
};
const Cell kCell;

// A 16-bit sum of five weighted steps to 8 bits, rounded.
inline uint8_t toByte(uint32_t sum)
{
    constexpr uint32_t kFull = kStep * 65535;
    return uint8_t((uint64_t(sum) * 255 + kFull / 2) / kFull);
}

// One pixel through the cell's tetrahedron, for N outputs.
template <int N>
inline void interpolateCell(const uint16_t* c000, const uint16_t* a, const uint16_t* b, const uint16_t* c111,
                            int w0, int w1, int w2, uint8_t* out)
{
    for (int c = 0; c < N; ++c)
        out[c] =
            toByte(uint32_t((kStep - w0) * c000[c] + (w0 - w1) * a[c] + (w1 - w2) * b[c] + w2 * c111[c]));
}

}  // namespace

RgbLookupCube::RgbLookupCube(int channels, const Filler& fill) : m_channels(channels)
{
    const size_t nodes = size_t(kSide) * kSide * kSide;
    std::vector<uint8_t> rgb(nodes * 3);
    size_t i = 0;
    for (int r = 0; r < kSide; ++r)
        for (int g = 0; g < kSide; ++g)
            for (int b = 0; b < kSide; ++b) {
                rgb[i++] = uint8_t(r * kStep);
                rgb[i++] = uint8_t(g * kStep);
                rgb[i++] = uint8_t(b * kStep);
            }
    m_nodes.resize(nodes * size_t(channels));
    fill(rgb.data(), m_nodes.data(), nodes);
    m_recentKey.assign(kRecent, 0);
    m_recentOutput.assign(kRecent, 0);
}

void RgbLookupCube::convert(const uint8_t* in, uint8_t* out, size_t pixels) const
{
    const size_t n = size_t(m_channels);
    for (size_t p = 0; p < pixels; ++p, in += 3, out += n) {
        const uint32_t colour = uint32_t(in[0]) << 16 | uint32_t(in[1]) << 8 | in[2];
        const size_t slot = ((colour * 2654435761u) >> 18) & (kRecent - 1);
        uint8_t* packed = reinterpret_cast<uint8_t*>(&m_recentOutput[slot]);
        if (m_recentKey[slot] != colour + 1) {
            interpolate(in, packed);
            m_recentKey[slot] = colour + 1;
        }
        std::copy(packed, packed + n, out);
    }
}

void RgbLookupCube::interpolate(const uint8_t* rgb, uint8_t* out) const
{
    const size_t strideB = size_t(m_channels);
    const size_t strideG = strideB * kSide;
    const size_t strideR = strideG * kSide;
    const int fr = kCell.offset[rgb[0]], fg = kCell.offset[rgb[1]], fb = kCell.offset[rgb[2]];
    const uint16_t* c000 = m_nodes.data() + kCell.node[rgb[0]] * strideR + kCell.node[rgb[1]] * strideG +
                           kCell.node[rgb[2]] * strideB;
    const uint16_t* c111 = c000 + strideR + strideG + strideB;
    // The tetrahedron of the cell that holds the point: walk from c000 to c111 along the axes
    // in the order of their offsets, largest first.
    const uint16_t *a, *b;
    int w0, w1, w2;
    if (fr >= fg) {
        if (fg >= fb) {
            a = c000 + strideR;
            b = a + strideG;
            w0 = fr;
            w1 = fg;
            w2 = fb;
        } else if (fr >= fb) {
            a = c000 + strideR;
            b = a + strideB;
            w0 = fr;
            w1 = fb;
            w2 = fg;
        } else {
            a = c000 + strideB;
            b = a + strideR;
            w0 = fb;
            w1 = fr;
            w2 = fg;
        }
    } else {
        if (fr >= fb) {
            a = c000 + strideG;
            b = a + strideR;
            w0 = fg;
            w1 = fr;
            w2 = fb;
        } else if (fg >= fb) {
            a = c000 + strideG;
            b = a + strideB;
            w0 = fg;
            w1 = fb;
            w2 = fr;
        } else {
            a = c000 + strideB;
            b = a + strideG;
            w0 = fb;
            w1 = fg;
            w2 = fr;
        }
    }
    // Weights of c000, a, b, c111 sum to 5.
    if (m_channels == 4)
        interpolateCell<4>(c000, a, b, c111, w0, w1, w2, out);
    else
        interpolateCell<3>(c000, a, b, c111, w0, w1, w2, out);
}
