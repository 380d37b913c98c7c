// Row converters between the colour modes. Each converts one row from a source layout to a
// target layout; convertRaster picks one and streams the rows through it.
#include "pxrl/HTOConvert.h"

#include "pxrl/HTOBitmap.h"
#include "pxrl/HTOProgressInfo.h"

#include <cstring>

namespace {

using RowFn = void (*)(const uint8_t* in, uint8_t* out, int width);

inline uint8_t luma(const uint8_t* p)
{
    return uint8_t((77u * p[0] + 150u * p[1] + 29u * p[2] + 128u) >> 8);
}

template <int InBytes>
void colorToGrey(const uint8_t* in, uint8_t* out, int width)
{
    for (int x = 0; x < width; ++x, in += InBytes)
        out[x] = luma(in);
}

template <int OutBytes>
void greyToColor(const uint8_t* in, uint8_t* out, int width)
{
    for (int x = 0; x < width; ++x, out += OutBytes) {
        out[0] = out[1] = out[2] = in[x];
        if constexpr (OutBytes == 4)
            out[3] = 255;
    }
}

void rgbToRgba(const uint8_t* in, uint8_t* out, int width)
{
    for (int x = 0; x < width; ++x, in += 3, out += 4) {
        out[0] = in[0];
        out[1] = in[1];
        out[2] = in[2];
        out[3] = 255;
    }
}

void rgbaToRgb(const uint8_t* in, uint8_t* out, int width)
{
    for (int x = 0; x < width; ++x, in += 4, out += 3) {
        out[0] = in[0];
        out[1] = in[1];
        out[2] = in[2];
    }
}

// Null when the two layouts are the same bytes (a plain row copy does).
RowFn pickConverter(int inBytes, bool inColor, int outBytes, bool outColor)
{
    if (inColor && !outColor)
        return inBytes == 3 ? colorToGrey<3> : colorToGrey<4>;
    if (!inColor && outColor)
        return outBytes == 3 ? greyToColor<3> : greyToColor<4>;
    if (inColor && outColor && inBytes != outBytes)
        return inBytes == 3 ? rgbToRgba : rgbaToRgb;
    return nullptr;
}

}  // namespace

int convertRaster(const HTOBitmap& src, HTOBitmap& dst, HTOProgressInfo* progress)
{
    if (src.width() != dst.width() || src.height() != dst.height())
        return HTO_ERR_PARAM;
    RowFn convert = pickConverter(src.bytesPerPixel(), src.type() == BI_COLOR, dst.bytesPerPixel(),
                                  dst.type() == BI_COLOR);
    const int height = src.height();
    // Report about a hundred times whatever the height, so small rasters do not flood the sink.
    const int step = height / 100 + 1;
    for (int y = 0; y < height; ++y) {
        if (progress && y % step == 0 && progress->report(int(int64_t(y) * 100 / height)))
            return HTO_ERR_CANCELLED;
        if (convert)
            convert(src.row(y), dst.row(y), src.width());
        else
            std::memcpy(dst.row(y), src.row(y), src.rowBytes());
    }
    if (progress)
        progress->report(100);  // the work is done; a late cancel no longer undoes it
    return HTO_OK;
}
