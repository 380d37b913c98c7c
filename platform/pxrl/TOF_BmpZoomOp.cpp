/*
 * makeResult checks the method, the size and the marquee, then makes a raster of the new size in
 * the source's mode and resolution. run resamples the source, or its clipped marquee, into that
 * raster.
 */
#include "pxrl/TOF_BmpZoomOp.h"

#include "pxrl/HTOBitmap.h"

TOF_BmpZoomOp::TOF_BmpZoomOp(unsigned width, unsigned height, int method)
    : m_width(width), m_height(height), m_method(method)
{}

std::unique_ptr<HTOBitmap> TOF_BmpZoomOp::makeResult(const HTOBitmap& source, int& status)
{
    if (m_method < HTO_ZOOM_NEAREST || m_method > HTO_ZOOM_LANCZOS3) {
        status = HTO_ERR_PARAM;
        return nullptr;
    }
    // Zero sides and sides beyond HTOBitmap::kMaxSide are refused before anything is allocated.
    if (m_width == 0 || m_height == 0 || m_width > unsigned(HTOBitmap::kMaxSide) ||
        m_height > unsigned(HTOBitmap::kMaxSide)) {
        status = HTO_ERR_SIZE;
        return nullptr;
    }
    // A marquee outside the source clips to empty, which resampleRaster would refuse, so it fails
    // here before a raster is made.
    if (marquee() && marquee()->clippedTo(source.width(), source.height()).isEmpty()) {
        status = HTO_ERR_PARAM;
        return nullptr;
    }
    return HTOBitmap::create(int(m_width), int(m_height), source.type(), source.bitsPerPixel(), source.xDpi(),
                             source.yDpi(), &status);
}

int TOF_BmpZoomOp::run(const HTOBitmap& source, HTOBitmap& result, HTOProgressInfo* progress)
{
    HTORect region{0, 0, source.width(), source.height()};
    // This is the same clip makeResult checked, so the region is not empty here.
    if (marquee())
        region = marquee()->clippedTo(source.width(), source.height()).bounds();
    return resampleRaster(source, region, result, m_method, progress);
}
