/*
 * Creates an 8-bit mask with like's size and resolution, fills it one row at a time with 255 and
 * copies like's matrix. A failed create or row write returns null.
 */
#include "tools/OpaqueMask.h"

#include "host/model/ABitmap.h"

#include "pxrl/HTOBitmap.h"

#include <cstdint>
#include <vector>

std::unique_ptr<ABitmap> makeOpaqueMask(const ABitmap& like)
{
    auto mask = std::make_unique<ABitmap>();
    const int width = like.getWidth();
    const int height = like.getHeight();
    if (!mask->createBitmap(width, height, like.getXDPI(), like.getYDPI(), 8, 1, BI_MASK, 0, nullptr))
        return nullptr;
    const std::vector<uint8_t> row(size_t(width), 255);
    bool written = true;
    mask->lockAccess();
    for (int y = 0; y < height && written; ++y)
        written = mask->writeData(ARect(0, y, width, y + 1), row.data(), -1) != 0;
    mask->unlockAccess();
    if (!written)
        return nullptr;
    mask->setMatrix(like.getMatrix());
    return mask;
}
