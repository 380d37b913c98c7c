/*
 * Owns the result raster until takeResult hands it out; otherwise destruction deletes it.
 */
#include "host/model/ABitmapOp.h"

#include "pxrl/HTOBitmap.h"

ABitmapOp::ABitmapOp() = default;

ABitmapOp::~ABitmapOp()
{
    delete m_result;
}

HTOBitmap* ABitmapOp::takeResult()
{
    HTOBitmap* result = m_result;
    m_result = nullptr;
    return result;
}

void ABitmapOp::setResult(HTOBitmap* raster)
{
    // Re-setting the same raster keeps it alive.
    if (raster != m_result)
        delete m_result;
    m_result = raster;
}
