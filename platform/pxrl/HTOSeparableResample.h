// A separable resampler for the triangle (bilinear) and Lanczos-3 kernels, shaped for speed:
// the weights of each axis are computed once as fixed-point integers (the table the print uses,
// resample/KernelWeights), each output row blends the few source rows it needs over their whole
// width (a loop the compiler vectorises), then blends across that row, and the output rows are
// shared between the cores. Kernels widen when reducing so that every source pixel contributes;
// taps that fall outside the region repeat its edge pixels.
#pragma once

#include "pxrl/HTOTypes.h"

class HTOBitmap;
class HTOProgressInfo;

enum class HTOKernel {
    Triangle,
    Lanczos3
};

// Resamples region of src onto the whole of dst (same bytes a pixel). HTO_OK, HTO_ERR_MEMORY or
// HTO_ERR_CANCELLED; `progress` is told from the calling thread between bands of rows.
int resampleSeparable(const HTOBitmap& src, const HTORect& region, HTOBitmap& dst, HTOKernel kernel,
                      HTOProgressInfo* progress);
