#include "host/model/ABitmap.h"

#include "host/core/AArchive.h"
#include "host/model/ABitmapOp.h"
#include "host/model/ADevice.h"
#include "host/model/ADrawInfo.h"
#include "host/model/AUROP_Add_RemoveResultBmp.h"

#include "pxrl/HTOBitmap.h"

#include <cmath>
#include <vector>

namespace {

constexpr int kRasterizeTile = 512;

BI_BMPTYPE typeFor(int bitsPerPixel, int colorType)
{
    if (bitsPerPixel == 8)
        return colorType == BI_MASK ? BI_MASK : BI_GREY;
    return BI_COLOR;
}

bool isResolution(double dpi)
{
    return std::isfinite(dpi) && dpi > 0;
}

}  // namespace

ABitmap::ABitmap() = default;

ABitmap::~ABitmap()
{
    clearRasters();
}

const AString& ABitmap::stgetClassName()
{
    static const AString name("ABitmap");
    return name;
}

void ABitmap::clearRasters()
{
    for (HTOBitmap* raster : m_stack)
        delete raster;
    m_stack.clear();
}

int ABitmap::createBitmap(int width, int height, double dpiX, double dpiY, int bitsPerPixel, int planes,
                          int colorType, int flags, const void* palette)
{
    if (planes != 1 || palette || !isResolution(dpiX) || !isResolution(dpiY))
        return 0;
    auto raster =
        HTOBitmap::create(width, height, typeFor(bitsPerPixel, colorType), bitsPerPixel, dpiX, dpiY);
    if (!raster)
        return 0;
    clearRasters();
    m_stack.push_back(raster.release());
    m_dpiX = dpiX;
    m_dpiY = dpiY;
    m_marquee.reset();
    invalidateResult();
    return 1;
}

int ABitmap::getWidth() const
{
    return hasRaster() ? m_stack.back()->width() : 0;
}
int ABitmap::getHeight() const
{
    return hasRaster() ? m_stack.back()->height() : 0;
}
int ABitmap::getBitsPerPixel() const
{
    return hasRaster() ? m_stack.back()->bitsPerPixel() : 0;
}

int ABitmap::onSetDPI(double dpiX, double dpiY)
{
    if (!isResolution(dpiX) || !isResolution(dpiY))
        return 0;
    reportChange_DrawArea();
    m_dpiX = dpiX;
    m_dpiY = dpiY;
    for (HTOBitmap* raster : m_stack)
        raster->setResolution(dpiX, dpiY);
    invalidateResult();
    reportChange_DrawArea();
    return 1;
}

AFRect ABitmap::getLocalBox() const
{
    if (!hasRaster())
        return AFigure::getLocalBox();
    return AFRect(0, 0, getWidth() / m_dpiX, getHeight() / m_dpiY);
}

void ABitmap::lockAccess()
{
    if (HTOBitmap* raster = getFinalHTOBmp())
        raster->prepAccess();
}

void ABitmap::unlockAccess()
{
    if (HTOBitmap* raster = getFinalHTOBmp())
        raster->endAccess();
}

int ABitmap::readData(const ARect& rect, void* buffer) const
{
    HTOBitmap* raster = getFinalHTOBmp();
    if (!raster)
        return 0;
    return raster->getBits(HTORect{rect.left, rect.top, rect.right, rect.bottom}, buffer) == HTO_OK;
}

int ABitmap::writeData(const ARect& rect, const void* buffer, int channel)
{
    HTOBitmap* raster = getFinalHTOBmp();
    if (!raster)
        return 0;
    HTORect r{rect.left, rect.top, rect.right, rect.bottom};
    const int bpp = raster->bytesPerPixel();
    if (channel < 0)
        return raster->setBits(r, buffer) == HTO_OK;
    if (channel >= bpp || !buffer)
        return 0;
    // One channel: read the rectangle, replace that byte of every pixel, write it back.
    std::vector<uint8_t> merged(size_t(std::max(0, r.width())) * size_t(std::max(0, r.height())) *
                                size_t(bpp));
    if (raster->getBits(r, merged.data()) != HTO_OK)
        return 0;
    auto* in = static_cast<const uint8_t*>(buffer);
    for (size_t i = size_t(channel); i < merged.size(); i += size_t(bpp))
        merged[i] = in[i];
    return raster->setBits(r, merged.data()) == HTO_OK;
}

HTOBitmap* ABitmap::getFinalHTOBmp() const
{
    return m_stack.empty() ? nullptr : m_stack.back();
}

void ABitmap::setHTOBitmap(HTOBitmap* raster)
{
    if (!m_stack.empty())
        m_stack.pop_back();
    if (raster)
        m_stack.push_back(raster);
    invalidateResult();
}

void ABitmap::addResultBmp(HTOBitmap* raster)
{
    if (!raster)
        return;
    m_stack.push_back(raster);
    invalidateResult();
}

bool ABitmap::removeResultBmp(HTOBitmap* raster)
{
    for (auto it = m_stack.begin(); it != m_stack.end(); ++it) {
        if (*it == raster) {
            m_stack.erase(it);
            invalidateResult();
            return true;
        }
    }
    return false;
}

int ABitmap::onAddBitmapOp(ABitmapOp* op)
{
    if (!op || isLocked() || !op->getResult())
        return 0;
    reportChange_DrawArea();
    HTOBitmap* raster = op->takeResult();
    addResultBmp(raster);
    AUndoRedoOp* undo = nullptr;
    if (hasObjectFlag(kObjRecordUndo))
        undo = new AUROP_Add_RemoveResultBmp(this, raster);
    reportChange(undo, 0);
    delete op;
    reportChange_DrawArea();
    return 1;
}

void ABitmap::getBmpList(AObList& list)
{
    list.RemoveAll();
    list.AddTail(this);
}

HTOMarquee* ABitmap::getClippedMarquee()
{
    HTOBitmap* raster = getFinalHTOBmp();
    if (!m_marquee || !raster)
        return nullptr;
    m_clippedMarquee = m_marquee->clippedTo(raster->width(), raster->height());
    return &m_clippedMarquee;
}

void ABitmap::setMarquee(const ARect& rect)
{
    if (rect.IsRectEmpty())
        m_marquee.reset();
    else
        m_marquee = std::make_unique<HTOMarquee>(HTORect{rect.left, rect.top, rect.right, rect.bottom});
}

void ABitmap::getRasterizeBufferSize(int& width, int& height) const
{
    width = kRasterizeTile;
    height = kRasterizeTile;
}

AQuickMatrix ABitmap::getPixelToDocument() const
{
    return AQuickMatrix::scaling(1.0 / m_dpiX, 1.0 / m_dpiY) * getMatrix();
}

int ABitmap::draw(ADevice* device, ADrawInfo* info)
{
    if (hasObjectFlag(kObjHidden))
        return 1;
    HTOBitmap* raster = getFinalHTOBmp();
    if (!raster || !device)
        return 0;
    AQuickMatrix toDevice = getPixelToDocument();
    if (info)
        toDevice = toDevice * info->getMatrix();
    return device->drawRaster(*raster, getDrawMask(), toDevice);
}

void ABitmap::getShapeImage(unsigned short& large, unsigned short& small) const
{
    large = 0;
    small = 0;
}

int ABitmap::deepCopy(const ARoot& source)
{
    auto* other = dynamic_cast<const ABitmap*>(&source);
    if (!other || !AFigure::deepCopy(source))
        return 0;
    std::unique_ptr<HTOBitmap> copy;
    if (HTOBitmap* raster = other->getFinalHTOBmp()) {
        copy = raster->clone();
        if (!copy)
            return 0;
    }
    clearRasters();
    if (copy)
        m_stack.push_back(copy.release());
    m_dpiX = other->m_dpiX;
    m_dpiY = other->m_dpiY;
    m_marquee.reset(other->m_marquee ? new HTOMarquee(*other->m_marquee) : nullptr);
    return 1;
}

ABitmap* ABitmap::deepDuplicate() const
{
    return dynamic_cast<ABitmap*>(duplicate());
}

int ABitmap::arcaSerialize(AArchive& ar)
{
    ar.TagStart();
    ar.Tag(0);
    if (!AFigure::arcaSerialize(ar))
        return 0;
    ar.Tag(1);
    ar.exchange(m_dpiX);
    ar.exchange(m_dpiY);
    if (ar.isLoading() && ar.good() && (!isResolution(m_dpiX) || !isResolution(m_dpiY))) {
        ar.setFailed("bitmap record has an invalid resolution");
        return 0;
    }
    ar.Tag(2);
    HTOBitmap* raster = getFinalHTOBmp();
    int32_t width = raster ? raster->width() : 0;
    int32_t height = raster ? raster->height() : 0;
    int32_t type = raster ? raster->type() : BI_NONE;
    int32_t bits = raster ? raster->bitsPerPixel() : 0;
    ar.exchange(width);
    ar.exchange(height);
    ar.exchange(type);
    ar.exchange(bits);
    if (ar.isStoring()) {
        for (int y = 0; raster && y < height; ++y)
            ar.writeBytes(raster->row(y), raster->rowBytes());
    } else if (ar.good()) {
        clearRasters();
        if (width != 0 || height != 0) {
            // The size is checked before anything is allocated; the archive refuses rows it
            // does not hold.
            if (HTOBitmap::checkSize(width, height, BI_BMPTYPE(type), bits) != HTO_OK) {
                ar.setFailed("bitmap record has an invalid size or pixel layout");
                return 0;
            }
            auto loaded = HTOBitmap::create(width, height, BI_BMPTYPE(type), bits, m_dpiX, m_dpiY);
            if (!loaded) {
                ar.setFailed("not enough memory for a bitmap of the document");
                return 0;
            }
            for (int y = 0; y < height && ar.good(); ++y)
                ar.readBytes(loaded->row(y), loaded->rowBytes());
            if (ar.good())
                m_stack.push_back(loaded.release());
        }
    }
    ar.TagEnd();
    return ar.good() ? 1 : 0;
}
