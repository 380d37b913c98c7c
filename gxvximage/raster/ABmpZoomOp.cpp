/*
 * Implements the resize operation by building a new toolkit zoom from the stored size and method
 * on each apply, so one operation can run on several rasters.
 */
#include "raster/ABmpZoomOp.h"

#include "host/core/AString.h"

#include "pxrl/HTOBitmap.h"
#include "pxrl/TOF_BmpZoomOp.h"

ABmpZoomOp::ABmpZoomOp(unsigned width, unsigned height, int method)
    : m_width(width), m_height(height), m_method(method)
{}

ABmpZoomOp::~ABmpZoomOp() = default;

const AString& ABmpZoomOp::getClassName() const
{
    static const AString name("ABmpZoomOp");
    return name;
}

HTOBitmap* ABmpZoomOp::apply(HTOBitmap* raster, HTOMarquee* marquee, HTOProgressInfo* progress)
{
    TOF_BmpZoomOp zoom(m_width, m_height, m_method);
    // The zoom gets the input raster here, and the resampled one is taken back out after doAction.
    zoom.appendHTOBitmap(raster);
    if (marquee)
        zoom.resetMarquee(new HTOMarquee(*marquee));
    zoom.doAction(progress);
    HTOBitmap* result = zoom.removeHTOBitmap();
    // Kept and returned even when the zoom failed.
    setResult(result);
    return result;
}
