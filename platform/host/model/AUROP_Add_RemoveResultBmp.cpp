/*
 * Moves one raster between the bitmap's result rasters and this operation. m_holdsRaster records
 * which side owns it, so the destructor deletes it only while it is held here.
 */
#include "host/model/AUROP_Add_RemoveResultBmp.h"

#include "host/model/ABitmap.h"

#include "pxrl/HTOBitmap.h"

AUROP_Add_RemoveResultBmp::AUROP_Add_RemoveResultBmp(ABitmap* bitmap, HTOBitmap* raster)
    : m_bitmap(bitmap), m_raster(raster)
{}

AUROP_Add_RemoveResultBmp::~AUROP_Add_RemoveResultBmp()
{
    if (m_holdsRaster)
        delete m_raster;
}

int AUROP_Add_RemoveResultBmp::doAction()
{
    int done = 0;
    m_bitmap->reportChange_DrawArea();
    if (isUndoEnabled()) {
        // Undo removes only when the bitmap still has this raster; success passes ownership to the
        // operation.
        done = !m_holdsRaster && m_bitmap->removeResultBmp(m_raster);
        m_holdsRaster = m_holdsRaster || done;
    } else if (m_holdsRaster) {
        m_bitmap->addResultBmp(m_raster);
        m_holdsRaster = false;
        done = 1;
    }
    m_bitmap->invalidateResult();
    m_bitmap->reportChange_DrawArea();
    toggleUndoEnabledFlag();
    return done;
}
