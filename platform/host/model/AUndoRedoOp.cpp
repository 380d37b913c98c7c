/*
 * The base operation changes nothing; it only flips direction and reports success.
 */
#include "host/model/AUndoRedoOp.h"

int AUndoRedoOp::doAction()
{
    toggleUndoEnabledFlag();
    return 1;
}
