/*
 * Doing this operation only flips its undo-enabled flag and always returns 1.
 */
#include "host/AUndoRedoOp.h"

int AUndoRedoOp::doAction()
{
    toggleUndoEnabledFlag();
    return 1;
}
