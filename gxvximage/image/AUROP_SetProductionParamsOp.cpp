/*
 * Holds the old and new print settings of one change to a 3D image and applies one or the other on
 * each doAction, turning direction after every call.
 */
#include "image/AUROP_SetProductionParamsOp.h"

#include "image/AVXImage.h"

AUROP_SetProductionParamsOp::AUROP_SetProductionParamsOp(AVXImage* image,
                                                         const AVXProductionParams& oldParams,
                                                         const AVXProductionParams& newParams)
    : m_image(image), m_old(oldParams), m_new(newParams)
{}

AUROP_SetProductionParamsOp::~AUROP_SetProductionParamsOp() = default;

int AUROP_SetProductionParamsOp::doAction()
{
    if (m_image)
        m_image->setProductionParams(isUndoEnabled() ? m_old : m_new);
    // Toggled even without an image, so undo and redo keep alternating.
    toggleUndoEnabledFlag();
    return 1;
}
