// Inserting and removing frames, and the view options of an image in a composite view: the low
// level list operations and the user-level ones that report the change and record its undo.
#include "image/AVXImage.h"

#include "image/AUROP_InsertFrame.h"
#include "image/AUROP_SetViewOptsOp.h"

#include "host/model/AParent.h"
#include "host/model/ATransparentBitmap.h"

#include <cmath>

namespace {

// Depths closer than this are one depth.
constexpr double kDepthTolerance = 0.00001;

void takeImageMatrix(ABitmap& frame, const AQuickMatrix& matrix)
{
    frame.setMatrix(matrix);
    frame.setObjectFlags(kObjOwnMatrix, 0);
}

bool isTransparent(const ABitmap* bitmap)
{
    return dynamic_cast<const ATransparentBitmap*>(bitmap) != nullptr;
}

}  // namespace

int AVXImage::insertFrame(ABitmap* frame, int index)
{
    if (m_packageType != kPackagePlain || !frame || !frame->getFinalHTOBmp())
        return 0;
    if (index < 0 || index > m_frames.GetCount() || m_frames.Find(frame) >= 0)
        return 0;
    // A frame that could not be written into the package's views is never taken in.
    if (const ABitmap* first = getFrame(0)) {
        if (frame->getWidth() != first->getWidth() || frame->getHeight() != first->getHeight() ||
            isTransparent(frame) != isTransparent(first))
            return 0;
    }
    m_frames.InsertAt(index, frame);
    takeImageMatrix(*frame, getMatrix());
    // The index stays; the frame now at it is shown. After the last frame had gone the index
    // is -1, and the new frame is shown.
    setCurrentFrame(m_currentFrameIndex < 0 ? 0 : m_currentFrameIndex);
    m_modified = 1;
    return 1;
}

int AVXImage::deleteFrame(int index)
{
    if (!m_frames.RemoveAt(index))
        return 0;
    const int count = m_frames.GetCount();
    if (m_currentFrameIndex >= count)
        m_currentFrameIndex = count - 1;
    if (m_currentFrameIndex >= 0)
        m_currentFrame = static_cast<ABitmap*>(m_frames.GetAt(m_currentFrameIndex));
    else
        m_currentFrame = nullptr;  // never show a frame that is no longer the image's
    m_modified = 1;
    return 1;
}

int AVXImage::onInsertFrame(ABitmap* frame, int index)
{
    if (isLocked() || m_packageType != kPackagePlain)
        return 0;
    const bool recordUndo = hasObjectFlag(kObjRecordUndo);
    reportChange_DrawArea();
    if (!insertFrame(frame, index))
        return 0;
    AUndoRedoOp* undo = recordUndo ? new AUROP_InsertFrame(this, frame, index, 1) : nullptr;
    reportChange(undo, 0);
    reportChange_DrawArea();
    if (AParent* parent = getParent(); parent && hasObjectFlag(kObjNotifyParent))
        parent->onNotifyChildChangeAttribute(this);
    takeImageMatrix(*frame, getMatrix());
    return 1;
}

int AVXImage::onDeleteFrame(int index)
{
    if (isLocked() || m_packageType != kPackagePlain)
        return 0;
    // An image always keeps one frame to show and to write as its package's view.
    if (m_frames.GetCount() <= 1)
        return 0;
    const bool recordUndo = hasObjectFlag(kObjRecordUndo);
    reportChange_DrawArea();
    auto* frame = static_cast<ABitmap*>(m_frames.GetAt(index));
    if (!deleteFrame(index))
        return 0;
    if (recordUndo) {
        reportChange(new AUROP_InsertFrame(this, frame, index, 0), 0);
    } else {
        // Nothing can put the frame back.
        reportChange(nullptr, 0);
        delete frame;
    }
    reportChange_DrawArea();
    if (AParent* parent = getParent(); parent && hasObjectFlag(kObjNotifyParent))
        parent->onNotifyChildChangeAttribute(this);
    return 1;
}

int AVXImage::onSetAttributes(double depth, int shown)
{
    if (!std::isfinite(depth))
        return 0;
    const bool hidden = hasObjectFlag(kObjHidden);
    const bool show = shown != 0;
    if (std::fabs(depth - m_depth) < kDepthTolerance && show == !hidden)
        return 0;
    const bool recordUndo = hasObjectFlag(kObjRecordUndo);
    reportChange_DrawArea();
    AUndoRedoOp* undo =
        recordUndo ? new AUROP_SetViewOptsOp(this, m_depth, depth, hidden ? 0 : 1, show ? 1 : 0) : nullptr;
    m_depth = depth;
    setObjectFlags(kObjHidden, show ? 0 : 1);
    reportChange(undo, 0);
    reportChange_DrawArea();
    return 1;
}
