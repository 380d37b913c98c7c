// Raster operations that reach the whole 3D image: the host runs an operation on the current
// frame, and the image runs it again on that frame's mask and, with apply to all, on every
// other frame and mask, so that the frames stay alike. "Add Vectors" takes the same road.
#include "image/AVXImage.h"

#include "image/ABmpAddVectorsOp.h"
#include "raster/RasterFailure.h"
#include "base/VxStringIds.h"

#include "host/progress/AAlgoProgressBar.h"
#include "host/model/ABitmapOp.h"
#include "host/model/AParent.h"
#include "host/model/ATransparentBitmap.h"
#include "host/model/AUROP_Add_RemoveResultBmp.h"

#include "pxrl/HTOBitmap.h"

#include <memory>

namespace {

ABitmap* maskOf(ARoot* entry)
{
    auto* transparent = dynamic_cast<ATransparentBitmap*>(entry);
    return transparent ? transparent->getMaskBitmap() : nullptr;
}

// What an operation on the current frame runs on next: the other frames (with apply to all),
// then the current frame's mask, then the other frames' masks.
AObList bitmapsAfter(AVXImage& image, ABitmap* current)
{
    AObList others;
    image.getBmpList(others);
    others.Remove(current);
    AObList bitmaps = others;
    if (ABitmap* mask = maskOf(current))
        bitmaps.AddTail(mask);
    for (ARoot* entry : others)
        if (ABitmap* mask = maskOf(entry))
            bitmaps.AddTail(mask);
    return bitmaps;
}

}  // namespace

int AVXImage::onAddBitmapOp(ABitmapOp* op)
{
    if (!op || !op->getResult() || !isLoaded() || !m_currentFrame || isLocked())
        return 0;
    std::unique_ptr<ABitmapOp> owned(op);
    const bool recordUndo = hasObjectFlag(kObjRecordUndo);
    // Frames are not in the document's tree: their results are reported, and recorded for
    // undo, through the image.
    auto addResult = [&](ABitmap& bitmap, HTOBitmap* raster) {
        bitmap.addResultBmp(raster);
        reportChange(recordUndo ? new AUROP_Add_RemoveResultBmp(&bitmap, raster) : nullptr, 0);
    };
    reportChange_DrawArea();
    addResult(*m_currentFrame, owned->takeResult());
    m_modified = 1;

    const AObList bitmaps = bitmapsAfter(*this, m_currentFrame);
    AAlgoProgressBar bar(1, 1);
    bar.setPrefix(vxres::kApplying);
    const int count = bitmaps.GetCount();
    int done = 0;
    for (ARoot* entry : bitmaps) {
        auto* bitmap = static_cast<ABitmap*>(entry);
        owned->apply(bitmap->getFinalHTOBmp(), getClippedMarquee(), nullptr);
        std::unique_ptr<HTOBitmap> raster(owned->takeResult());
        if (!raster) {
            showRasterFailure(HTO_ERR_NO_SOURCE);
            return 0;
        }
        const int status = raster->doOperations(nullptr);
        raster->resetDisplayRatio(1.0);
        raster->ClearPreviewBmps(1);
        raster->ClearFinalBmps();
        if (status < 0) {
            // Bitmaps already done keep their new results, each undoable on its own.
            showRasterFailure(status);
            return 0;
        }
        addResult(*bitmap, raster.release());
        done += 100;
        if (bar.checkCancel())
            break;
        bar.setProgress(done / count);
    }

    owned.reset();
    reportChange_DrawArea();
    if (AParent* parent = getParent(); parent && hasObjectFlag(kObjNotifyParent))
        parent->onNotifyChildChangeAttribute(this);
    return 1;
}

int AVXImage::onAddVectors(const AObList& vectors)
{
    if (isLocked() || !isLoaded() || !m_currentFrame)
        return 0;
    // The frames all lie where the current one lies; the objects are burnt in at that place.
    auto op = std::make_unique<ABmpAddVectorsOp>(&vectors, m_currentFrame->getPixelToDocument());
    op->apply(getFinalHTOBmp(), getClippedMarquee(), nullptr);
    if (!op->getResult()) {
        showRasterFailure(HTO_ERR_NO_SOURCE);
        return 0;
    }
    return onAddBitmapOp(op.release());
}
