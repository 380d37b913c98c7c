// RgbLookupCube: an 8-bit RGB conversion held as a cube of 33 x 33 x 33 16-bit output values,
// read back with tetrahedral interpolation. LittleCMS converts RGB to CMYK through a printer's
// table-based profile at a fraction of the rate a print is written; the cube, filled by
// LittleCMS once per print on the grid it reduces an 8-bit RGB conversion to itself, keeps
// the conversion within a level of its own at many times the speed, and is small enough to
// stay in a core's nearer caches while the print's other stages run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

class RgbLookupCube {
public:
    // Nodes a side, spread evenly over the input levels 0 to 255.
    static constexpr int kSide = 33;

    // `channels` outputs a pixel (3 or 4). `fill` converts `count` RGB pixels of 16 bits to
    // 16-bit outputs, as the cube's nodes.
    using Filler = std::function<void(const uint16_t* rgb, uint16_t* out, size_t count)>;
    RgbLookupCube(int channels, const Filler& fill);

    // Converts `pixels` RGB pixels from `in` to 8-bit outputs in `out`; with 3 channels they
    // may be the same buffer. Not for two threads at once: it remembers the last row and
    // recent colours.
    void convert(const uint8_t* in, uint8_t* out, size_t pixels) const;

private:
    template <int N>
    void convertRow(const uint8_t* in, uint8_t* out, size_t pixels) const;
    template <int N>
    void convertDirect(const uint8_t* in, uint8_t* out, size_t pixels) const;
    // The outputs of a colour, from the recent colours when it is there; small enough to be
    // inlined into the row loops, which leaves the rarer interpolation out of line.
    template <int N>
    uint32_t lookUp(uint32_t colour) const;

    // A print repeats its colours along and across rows (a lens's colour, a view row stretched
    // over several print rows): the last colours met are kept, by a hash of the colour. A
    // megabyte of them keeps most of a print's colours from one view row to the next, and so
    // halves the interpolations that a quarter of it leaves, at little cost in cache misses.
    static constexpr int kRecentBits = 17;
    static constexpr size_t kRecent = size_t(1) << kRecentBits;

    int m_channels;
    std::vector<uint16_t> m_nodes;           // [r][g][b][channel]
    mutable std::vector<uint64_t> m_recent;  // colour + 1 (0: empty) << 32 | its outputs, packed
    // The row converted last, as its RGB bytes and packed outputs, which convert() brings up
    // to the row it converts: a pixel whose colour is the one above it costs a compare.
    mutable std::vector<uint8_t> m_rowBytes;
    mutable std::vector<uint32_t> m_rowOutputs;
    mutable std::vector<uint32_t> m_changed;  // pixels of the row unlike the ones above
    // A print whose rows differ from the ones above (views resampled to a print's height)
    // gains nothing from the row above, and keeping it costs: after a row where most pixels
    // were unlike the ones above, this many rows go by the left neighbour and recent colours
    // alone before the row above is tried again.
    static constexpr unsigned kDirectRows = 63;
    mutable unsigned m_directRowsLeft = 0;
};
