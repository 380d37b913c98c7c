// RgbLookupCube: an 8-bit RGB conversion held as a cube of output values at every fifth input
// level, read back with tetrahedral interpolation. LittleCMS converts RGB to CMYK through a
// printer's table-based profile at a fraction of the rate a print is written; the cube, filled
// by LittleCMS once per print, keeps the conversion within a level or two of its own at many
// times the speed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

class RgbLookupCube {
public:
    // Nodes a side: input levels 0, 5, ..., 255.
    static constexpr int kSide = 52;

    // `channels` outputs a pixel (3 or 4). `fill` converts `count` RGB pixels of 8 bits to
    // 16-bit outputs, as the cube's nodes.
    using Filler = std::function<void(const uint8_t* rgb, uint16_t* out, size_t count)>;
    RgbLookupCube(int channels, const Filler& fill);

    // Converts `pixels` RGB pixels from `in` to 8-bit outputs in `out`. Not for two threads at
    // once: it remembers recent colours.
    void convert(const uint8_t* in, uint8_t* out, size_t pixels) const;

private:
    void interpolate(const uint8_t* rgb, uint8_t* out) const;

    // A print repeats its colours along and across rows (a lens's colour, a view row stretched
    // over several print rows): the last colours met are kept, by a hash of the colour.
    static constexpr size_t kRecent = size_t(1) << 14;

    int m_channels;
    std::vector<uint16_t> m_nodes;                 // [r][g][b][channel]
    mutable std::vector<uint32_t> m_recentKey;     // colour + 1; 0 for an empty slot
    mutable std::vector<uint32_t> m_recentOutput;  // its outputs, packed
};
