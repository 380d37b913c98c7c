// Resampling of a raster region into a raster of another size. Shared by TOF_BmpZoomOp and the
// previews of HTOBitmap.
#pragma once

#include "pxrl/HTOTypes.h"

class HTOBitmap;
class HTOProgressInfo;

// Resampling methods, as TOF_BmpZoomOp takes them.
enum HTOZoomMethod : int {
    HTO_ZOOM_NEAREST = 0,   // "Nearest neighbor": each output pixel copies the nearest input one
    HTO_ZOOM_BILINEAR = 1,  // "Bilinear": a triangle filter, widened when reducing (no aliasing)
    HTO_ZOOM_BICUBIC = 2,   // Catmull-Rom when enlarging, Mitchell when reducing
    HTO_ZOOM_LANCZOS3 = 3,  // windowed sinc over three lobes, widened when reducing
};

// Resamples region of src onto the whole of dst (same mode, any size), a band of rows at a
// time so progress can be reported and cancelled. HTO_OK, HTO_ERR_PARAM (unknown method, modes
// differ, empty region), HTO_ERR_MEMORY or HTO_ERR_CANCELLED.
int resampleRaster(const HTOBitmap& src, const HTORect& region, HTOBitmap& dst, int method,
                   HTOProgressInfo* progress);
