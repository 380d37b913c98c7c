// Resampling with our separable resampler for bilinear and Lanczos (the common cases, several
// times faster), stb_image_resize for bicubic and for bilinear with alpha (stb weighs colour by
// alpha), and a small loop for nearest neighbour. stb makes the output a band of rows at a
// time, told the band's offset within the whole output, so every band sees exactly the filter
// taps a whole-image call would.
#define STB_IMAGE_RESIZE_IMPLEMENTATION
// stb's own consistency checks fire on sound input at some scale ratios (a triangle filter
// reducing 61 to 40 columns trips the check that the raw weights sum below 1.1, just before
// they are normalised anyway; upstream stb issue 1449). They are asserts, so they abort only
// debug builds; keep them off so debug and release builds resample the same.
#define STBIR_ASSERT(x) ((void)0)
#include <stb_image_resize.h>

#include "pxrl/HTOResample.h"

#include "pxrl/HTOBitmap.h"
#include "pxrl/HTOProgressInfo.h"
#include "pxrl/HTOSeparableResample.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr int kBandRows = 64;

int resampleNearest(const HTOBitmap& src, const HTORect& region, HTOBitmap& dst, HTOProgressInfo* progress)
{
    const int outW = dst.width(), outH = dst.height();
    const size_t bpp = size_t(src.bytesPerPixel());
    std::vector<size_t> columnOffset(static_cast<size_t>(outW));
    for (int x = 0; x < outW; ++x) {
        int64_t sx = region.left + (int64_t(2 * x + 1) * region.width()) / (2 * int64_t(outW));
        columnOffset[size_t(x)] = size_t(sx) * bpp;
    }
    for (int y = 0; y < outH; ++y) {
        if (progress && y % kBandRows == 0 && progress->report(int(int64_t(y) * 100 / outH)))
            return HTO_ERR_CANCELLED;
        int sy = region.top + int((int64_t(2 * y + 1) * region.height()) / (2 * int64_t(outH)));
        const uint8_t* in = src.row(sy);
        uint8_t* out = dst.row(y);
        for (int x = 0; x < outW; ++x, out += bpp)
            std::memcpy(out, in + columnOffset[size_t(x)], bpp);
    }
    return HTO_OK;
}

int resampleFiltered(const HTOBitmap& src, const HTORect& region, HTOBitmap& dst, stbir_filter upFilter,
                     stbir_filter downFilter, HTOProgressInfo* progress)
{
    const int channels = src.bytesPerPixel();
    const int alpha = channels == 4 ? 3 : STBIR_ALPHA_CHANNEL_NONE;
    const int outW = dst.width(), outH = dst.height();
    const float xScale = float(outW) / float(region.width());
    const float yScale = float(outH) / float(region.height());
    const stbir_filter xFilter = outW >= region.width() ? upFilter : downFilter;
    const stbir_filter yFilter = outH >= region.height() ? upFilter : downFilter;
    const uint8_t* in = src.row(region.top) + size_t(region.left) * size_t(channels);

    for (int y0 = 0; y0 < outH; y0 += kBandRows) {
        if (progress && progress->report(int(int64_t(y0) * 100 / outH)))
            return HTO_ERR_CANCELLED;
        int rows = std::min(kBandRows, outH - y0);
        int ok = stbir_resize_subpixel(in, region.width(), region.height(), int(src.rowBytes()), dst.row(y0),
                                       outW, rows, int(dst.rowBytes()), STBIR_TYPE_UINT8, channels, alpha, 0,
                                       STBIR_EDGE_CLAMP, STBIR_EDGE_CLAMP, xFilter, yFilter,
                                       STBIR_COLORSPACE_LINEAR, nullptr, xScale, yScale, 0.0f, float(y0));
        if (!ok)
            return HTO_ERR_MEMORY;
    }
    return HTO_OK;
}

}  // namespace

int resampleRaster(const HTOBitmap& src, const HTORect& region, HTOBitmap& dst, int method,
                   HTOProgressInfo* progress)
{
    if (src.type() != dst.type() || src.bitsPerPixel() != dst.bitsPerPixel())
        return HTO_ERR_PARAM;
    if (region.isEmpty() || region.left < 0 || region.top < 0 || region.right > src.width() ||
        region.bottom > src.height())
        return HTO_ERR_PARAM;
    // stb strides are int; the toolkit's size limits keep rows far below that.
    if (src.rowBytes() > size_t(INT32_MAX) || dst.rowBytes() > size_t(INT32_MAX))
        return HTO_ERR_SIZE;

    int status = HTO_ERR_PARAM;
    switch (method) {
    case HTO_ZOOM_NEAREST:
        status = resampleNearest(src, region, dst, progress);
        break;
    case HTO_ZOOM_BILINEAR:
        status =
            src.bytesPerPixel() == 4
                ? resampleFiltered(src, region, dst, STBIR_FILTER_TRIANGLE, STBIR_FILTER_TRIANGLE, progress)
                : resampleSeparable(src, region, dst, HTOKernel::Triangle, progress);
        break;
    case HTO_ZOOM_LANCZOS3:
        status = resampleSeparable(src, region, dst, HTOKernel::Lanczos3, progress);
        break;
    case HTO_ZOOM_BICUBIC:
        status = resampleFiltered(src, region, dst, STBIR_FILTER_CATMULLROM, STBIR_FILTER_MITCHELL, progress);
        break;
    default:
        return HTO_ERR_PARAM;
    }
    if (status == HTO_OK && progress)
        progress->report(100);
    return status;
}
