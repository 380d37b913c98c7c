// The mask a frame gets when it must show whole among masked frames: every pixel covers what
// lies below (255). The host's wording calls this a black mask; here it means what the user
// sees, a frame that is visible on screen, in a flattened composite and in print alike.
#pragma once

#include <memory>

class ABitmap;

// A mask of like's pixel size and resolution, placed on like's matrix, that lets all of like
// show; null when it cannot be made.
std::unique_ptr<ABitmap> makeOpaqueMask(const ABitmap& like);
