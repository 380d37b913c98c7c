#include "raster/ResizeBitmap.h"

#include "raster/ABmpZoomOp.h"
#include "raster/RasterFailure.h"

#include "base/VxStringIds.h"

#include "host/model/ABitmap.h"
#include "host/core/AObList.h"
#include "host/progress/AProgressReporter.h"
#include "host/model/ATransparentBitmap.h"

#include "pxrl/HTOBitmap.h"

#include <memory>

namespace {

// One pass: the bitmap's own final raster. Returns 1 when done or nothing was to be done.
int resizeOne(ABitmap& bitmap, int width, int height, int method)
{
    const int w0 = bitmap.getWidth();
    const int h0 = bitmap.getHeight();
    if (w0 == width && h0 == height && w0 > 0 && h0 > 0)
        return 1;
    HTOBitmap* raster = bitmap.getFinalHTOBmp();
    if (!raster || w0 <= 0 || h0 <= 0 || width <= 0 || height <= 0)
        return 0;
    // A locked bitmap would refuse the result; find out before doing the work.
    if (bitmap.isLocked())
        return 0;

    auto op = std::make_unique<ABmpZoomOp>(unsigned(width), unsigned(height), method);
    HTOBitmap* result = op->apply(raster, nullptr, nullptr);
    const int status = result ? result->doOperations(nullptr) : HTO_ERR_MEMORY;
    if (status < 0) {
        showRasterFailure(status);
        return 0;
    }

    // With a raster, a result and no lock the bitmap cannot refuse the operation, so it takes
    // it here whatever it returns (a 3D image deletes it even when a later frame fails).
    const double dpiX = bitmap.getXDPI() * width / w0;
    const double dpiY = bitmap.getYDPI() * height / h0;
    if (!bitmap.onAddBitmapOp(op.release()))
        return 0;
    bitmap.onSetDPI(dpiX, dpiY);
    return 1;
}

}  // namespace

int resizeBitmap(ABitmap* bitmap, int width, int height, int method)
{
    if (!bitmap)
        return 0;
    const int colourDone = resizeOne(*bitmap, width, height, method);
    // The mask is resized even when the colour pass failed, so the two never drift further
    // apart than they already were.
    int maskDone = 1;
    if (auto* transparent = dynamic_cast<ATransparentBitmap*>(bitmap))
        if (ABitmap* mask = transparent->getMaskBitmap())
            maskDone = resizeOne(*mask, width, height, method);
    return colourDone && maskDone;
}

int resizeBitmaps(AObList& bitmaps, int width, int height, int method)
{
    AProgressReporter progress(1, 1, vxres::kResizing);
    const int n = bitmaps.GetCount();
    int done = 0;
    for (ARoot* entry : bitmaps) {
        if (!resizeBitmap(dynamic_cast<ABitmap*>(entry), width, height, method))
            return 0;
        done += 100;
        if (progress.checkCancel())
            return 0;
        progress.setProgress(nullptr, done / n);
    }
    return 1;
}
