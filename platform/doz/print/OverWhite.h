// Views with a mask print as their previews show them: over white paper. What lies under a
// transparent pixel is whatever the picture held there, never meant to be seen.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vx_doz {

// Blends `count` pixels of 4 bytes (colour, then mask: 255 opaque, 0 transparent) in place over
// white, rounding as the host's previews do; the mask byte is left as it was.
void blendOverWhite(uint8_t* pixels, size_t count);

}  // namespace vx_doz
