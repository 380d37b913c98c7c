#include "image/ABmpAddVectorsOp.h"

#include "raster/ChangeColorMode.h"

#include "host/model/ABitmap.h"
#include "host/model/ADocView.h"
#include "host/model/ADrawInfo.h"
#include "host/core/AObList.h"
#include "host/model/AOffscreenDevice.h"

#include "pxrl/HTOBitmap.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Display bitmaps take and give their rows bottom row first; the tile buffer holds them top
// row first, as the raster does.
void flipRows(std::vector<uint8_t>& buffer, size_t rowBytes, int rows)
{
    std::vector<uint8_t> spare(rowBytes);
    for (int top = 0, bottom = rows - 1; top < bottom; ++top, --bottom) {
        uint8_t* a = buffer.data() + size_t(top) * rowBytes;
        uint8_t* b = buffer.data() + size_t(bottom) * rowBytes;
        std::memcpy(spare.data(), a, rowBytes);
        std::memcpy(a, b, rowBytes);
        std::memcpy(b, spare.data(), rowBytes);
    }
}

// Draws vectors over the pixels of bitmap that `pixels` covers, through device (a tile th
// rows high) and buffer; 0 when the pixels cannot be read or written.
int drawOnTile(ABitmap* bitmap, AOffscreenDevice& device, const AObList& vectors, const ARect& pixels, int th,
               std::vector<uint8_t>& buffer)
{
    const int x = pixels.left, y = pixels.top, right = pixels.right, bottom = pixels.bottom;
    // The tile sits at the bottom of the device.
    const ARect onDevice(0, th - (bottom - y), right - x, th);
    const size_t rowBytes = size_t(right - x) * 3;

    bitmap->lockAccess();
    int done = bitmap->readData(pixels, buffer.data());
    bitmap->unlockAccess();
    if (!done)
        return 0;
    flipRows(buffer, rowBytes, bottom - y);
    device.writeBits(onDevice, buffer.data());

    // The bitmap's pixels in the document: its own resolution and placement.
    const AQuickMatrix flip(1, 0, 0, -1, 0, th);
    const AQuickMatrix toDevice =
        (flip * AQuickMatrix::translation(x, y) * bitmap->getPixelToDocument()).inverse();
    ADrawInfo info(1, nullptr, 0);
    info.setMatrix(toDevice);
    for (ARoot* entry : vectors)
        if (auto* object = dynamic_cast<AObject*>(entry))
            object->draw(&device, &info);

    device.readBits(onDevice, buffer.data());
    flipRows(buffer, rowBytes, bottom - y);
    bitmap->lockAccess();
    done = bitmap->writeData(pixels, buffer.data(), -1);
    bitmap->unlockAccess();
    return done;
}

}  // namespace

ABmpAddVectorsOp::ABmpAddVectorsOp(const AObList* vectors, const AQuickMatrix& pixelToDocument)
    : m_vectors(vectors), m_matrix(pixelToDocument)
{}

ABmpAddVectorsOp::~ABmpAddVectorsOp() = default;

const AString& ABmpAddVectorsOp::getClassName() const
{
    static const AString name("ABmpAddVectorsOp");
    return name;
}

HTOBitmap* ABmpAddVectorsOp::apply(HTOBitmap* raster, HTOMarquee*, HTOProgressInfo*)
{
    setResult(nullptr);
    if (!raster || !m_vectors)
        return nullptr;
    std::unique_ptr<HTOBitmap> copy = HTOBitmap::NewBiBmpCopy(raster->getBiBmp());
    if (!copy)
        return nullptr;
    // A bitmap of one pixel to the unit, placed by the operation's matrix, puts the copy's
    // pixels exactly where the source's lie in the document.
    const double xDpi = copy->xDpi(), yDpi = copy->yDpi();
    ABitmap canvas;
    canvas.setHTOBitmap(copy.release());
    canvas.onSetDPI(1.0, 1.0);
    canvas.setMatrix(m_matrix);
    const int drawn = rasterizeVectors(&canvas, *m_vectors);
    HTOBitmap* result = canvas.getFinalHTOBmp();
    canvas.setHTOBitmap(nullptr);
    if (!drawn) {
        delete result;
        return nullptr;
    }
    // The result keeps the resolution of the raster it stands for.
    result->setResolution(xDpi, yDpi);
    setResult(result);
    return result;
}

int rasterizeVectors(ABitmap* bitmap, const AObList& vectors)
{
    HTOBitmap* raster = bitmap ? bitmap->getFinalHTOBmp() : nullptr;
    if (!raster)
        return 0;
    ADocView* view = ADocView::GetActiveView();
    if (!view)
        return 0;
    const HTOBmpInfo before = raster->getBmpInfo();
    const bool converted = before.bitsPerPixel != 24;
    if (converted && !changeColorMode(bitmap, BI_COLOR, 24))
        return 0;

    const int w = bitmap->getWidth();
    const int h = bitmap->getHeight();
    int tw = 0, th = 0;
    bitmap->getRasterizeBufferSize(tw, th);
    tw = std::max(tw, 1);
    th = std::max(th, 1);
    const AFRect tileRect(0, 0, tw, th);
    ADevice* parent = view->getDrawDevice();
    auto device = std::make_unique<AOffscreenDevice>(parent, tileRect, 1, bitmap->getBitsPerPixel());
    std::vector<uint8_t> buffer(size_t(tw) * size_t(th) * 3);
    int done = 1;
    for (int y = 0; y < h && done; y += th)
        for (int x = 0; x < w && done; x += tw)
            done = drawOnTile(bitmap, *device, vectors, ARect(x, y, std::min(x + tw, w), std::min(y + th, h)),
                              th, buffer);
    device.reset();
    view->releaseDrawDevice(parent);

    if (converted)
        changeColorMode(bitmap, before.type, static_cast<unsigned char>(before.bitsPerPixel));
    return done;
}
