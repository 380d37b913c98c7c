// AUROP_Add_RemoveResultBmp: undo and redo of one result raster added to a bitmap. Undo takes
// the raster off the bitmap (the operation then holds it), redo puts it back on top.
#pragma once

#include "host/model/AUndoRedoOp.h"

class ABitmap;
class HTOBitmap;

class AUROP_Add_RemoveResultBmp : public AUndoRedoOp {
public:
    // raster has just been added to bitmap (bitmap holds it).
    AUROP_Add_RemoveResultBmp(ABitmap* bitmap, HTOBitmap* raster);
    // Deletes the raster when the operation holds it.
    ~AUROP_Add_RemoveResultBmp() override;

    // 0 when the raster is no longer where the history expects it (the bitmap's rasters were
    // replaced by other means).
    int doAction() override;

private:
    ABitmap* m_bitmap;
    HTOBitmap* m_raster;
    bool m_holdsRaster = false;
};
