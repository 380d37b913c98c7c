/*
 * makeRaster gives each caller a fresh clone of the shared raster and fails when the raster was
 * taken or could not be cloned.
 */
#include "host/model/ASharedPixels.h"

#include "pxrl/HTOBitmap.h"

ASharedPixels::ASharedPixels(std::unique_ptr<HTOBitmap> raster) : m_raster(std::move(raster)) {}

ASharedPixels::~ASharedPixels() = default;

gxv::Expected<std::unique_ptr<HTOBitmap>> ASharedPixels::makeRaster()
{
    std::unique_ptr<HTOBitmap> copy = m_raster ? m_raster->clone() : nullptr;
    if (!copy)
        return gxv::Status::failure("no memory for a copy of the bitmap's pixels");
    return copy;
}
