// AUROP_SetProductionParamsOp: undo and redo of a change to a 3D image's print settings. Undo
// puts the old settings back (and with them the image's resolution, which follows the print
// width); redo applies the new ones again.
#pragma once

#include "image/AVXProductionParams.h"

#include "host/model/AUndoRedoOp.h"

class AVXImage;

class AUROP_SetProductionParamsOp : public AUndoRedoOp {
public:
    // image (not owned) has just changed from oldParams to newParams.
    AUROP_SetProductionParamsOp(AVXImage* image, const AVXProductionParams& oldParams,
                                const AVXProductionParams& newParams);
    ~AUROP_SetProductionParamsOp() override;

    // Applies the old settings when undoing, the new ones when redoing; 1.
    int doAction() override;

private:
    AVXImage* m_image;
    AVXProductionParams m_old;
    AVXProductionParams m_new;
};
