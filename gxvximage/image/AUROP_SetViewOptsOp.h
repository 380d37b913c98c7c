// AUROP_SetViewOptsOp: undo and redo of a 3D image's view options in a composite view, its
// depth and whether it is shown.
#pragma once

#include "host/model/AUndoRedoOp.h"

class AVXImage;

class AUROP_SetViewOptsOp : public AUndoRedoOp {
public:
    AUROP_SetViewOptsOp(AVXImage* image, double oldDepth, double newDepth, int oldShown, int newShown);
    ~AUROP_SetViewOptsOp() override;

    // Puts back the old depth and visibility (undo) or the new ones (redo); reports nothing.
    int doAction() override;

private:
    AVXImage* m_image;
    double m_oldDepth;
    double m_newDepth;
    int m_oldShown;
    int m_newShown;
};
