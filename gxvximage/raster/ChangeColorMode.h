// Changing the colour mode of a host bitmap in place. Callers bring frames to 24-bit colour
// before drawing into them or comparing pixels, read a mask as colour and turn it back into a
// mask, and return a raster to the mode it had. The conversion itself is the toolkit's, exact
// where the modes allow it (grey and mask share their bytes, grey to colour and back returns
// every value).
#pragma once

#include "pxrl/HTOTypes.h"

class ABitmap;

// Converts the bitmap's final raster to type (BI_MASK, BI_GREY, BI_COLOR) with bits per pixel
// (0: the mode's default). Large rasters show a cancellable progress bar. 1 on success; 0 when
// the conversion failed or was cancelled, and then the bitmap keeps its raster. A failure other
// than a cancel is shown to the user.
int changeColorMode(ABitmap* bitmap, BI_BMPTYPE type, unsigned char bits);

// Rasters above this many mebibytes convert under a progress bar.
inline constexpr unsigned kColorModeProgressThreshold = 30;
