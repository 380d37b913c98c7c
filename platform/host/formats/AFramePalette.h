// AFramePalette: one animation frame brought down to at most 256 colours, for a GIF. A frame
// of at most 256 colours keeps them exactly; any other gets its palette from libimagequant
// and, when dithered, is spread over it by Floyd-Steinberg error diffusion with the palette's
// outermost colours moved out to the frame's own extremes, so the averages an eye sees over a
// few pixels stay those of the source, up to the frame's edges. Without dithering each pixel
// takes its nearest colour, which suits flat artwork.
//
//     AFramePalette palette;
//     if (gxv::Status built = palette.build(rgb, width, height, true); !built) ...
//     palette.colours(); palette.indices();
#pragma once

#include "status/Status.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class AFramePalette {
public:
    using Colour = std::array<uint8_t, 3>;

    // rgb holds width x height packed pixels.
    gxv::Status build(const std::vector<uint8_t>& rgb, int width, int height, bool dither);
    const std::vector<Colour>& colours() const { return m_colours; }
    // One palette index a pixel, row by row (giflib masks a line in place as it codes it).
    std::vector<uint8_t>& indices() { return m_indices; }

private:
    bool keepExactColours(const std::vector<uint8_t>& rgb);
    void widenToExtremes(const std::vector<uint8_t>& rgb, int width, int height, int stride);
    void map(const std::vector<uint8_t>& rgb, int width, int height, bool dither);

    std::vector<Colour> m_colours;
    std::vector<uint8_t> m_indices;
};
