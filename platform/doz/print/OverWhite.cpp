/*
 * Blends each 4-byte pixel's colour toward white by its mask, computing (c × a + 255 × (255 − a))
 * / 255 rounded to nearest, and skips opaque pixels.
 */
#include "doz/print/OverWhite.h"

namespace vx_doz {

void blendOverWhite(uint8_t* pixels, size_t count)
{
    for (size_t i = 0; i < count; ++i, pixels += 4) {
        const unsigned cover = pixels[3];
        if (cover == 255)
            continue;
        for (int c = 0; c < 3; ++c)
            pixels[c] = uint8_t((pixels[c] * cover + 255u * (255u - cover) + 127u) / 255u);
    }
}

}  // namespace vx_doz
