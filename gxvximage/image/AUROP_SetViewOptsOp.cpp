/*
 * Keeps a 3D image's depth and shown state from before and after one change. Each doAction sets
 * one pair, then turns direction for the next call.
 */
#include "image/AUROP_SetViewOptsOp.h"

#include "image/AVXImage.h"

// Both shown values are reduced to 0 or 1.
AUROP_SetViewOptsOp::AUROP_SetViewOptsOp(AVXImage* image, double oldDepth, double newDepth, int oldShown,
                                         int newShown)
    : m_image(image), m_oldDepth(oldDepth), m_newDepth(newDepth), m_oldShown(oldShown ? 1 : 0),
      m_newShown(newShown ? 1 : 0)
{}

AUROP_SetViewOptsOp::~AUROP_SetViewOptsOp() = default;

int AUROP_SetViewOptsOp::doAction()
{
    if (m_image) {
        const bool undo = isUndoEnabled() != 0;
        m_image->setDepth(undo ? m_oldDepth : m_newDepth);
        // Shown is stored as the hidden flag, inverted: shown 1 clears kObjHidden and shown 0 sets
        // it.
        m_image->setObjectFlags(kObjHidden, (undo ? m_oldShown : m_newShown) ? 0 : 1);
    }
    toggleUndoEnabledFlag();
    return 1;
}
