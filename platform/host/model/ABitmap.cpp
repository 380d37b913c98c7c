/*
 * ABitmap keeps its pixels as a stack of owned HTOBitmap rasters: the first is the base, each
 * bitmap operation's result is pushed on top, and the last is what is shown, read and saved. It
 * may instead stand for pixels an APixelSource can make; it keeps their size and layout, and
 * getFinalHTOBmp loads the raster on first use. m_sourceRaster marks the raster the source made.
 * While that raster is the only one and unchanged, dropPixels can free it and copies can share the
 * source rather than the pixels. ASharedPixels lets duplicates share one raster, with the last
 * holder taking it over.
 */
#include "host/model/ABitmap.h"

#include "host/core/AArchive.h"
#include "host/model/ABitmapOp.h"
#include "host/model/ADevice.h"
#include "host/model/ADrawInfo.h"
#include "host/model/APixelSource.h"
#include "host/model/ASharedPixels.h"
#include "host/model/AUROP_Add_RemoveResultBmp.h"

#include "pxrl/HTOBitmap.h"

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// Used for both sides of the buffer that getRasterizeBufferSize gives.
constexpr int kRasterizeTile = 512;

// 8 bits give a mask only when one is asked for, else grey; 16 bits are grey; any other depth is
// colour.
BI_BMPTYPE typeFor(int bitsPerPixel, int colorType)
{
    if (bitsPerPixel == 8)
        return colorType == BI_MASK ? BI_MASK : BI_GREY;
    if (bitsPerPixel == 16)
        return BI_GREY;
    return BI_COLOR;
}

// Resolutions divide pixel sizes in getLocalBox and getPixelToDocument, so zero, negative,
// infinite and NaN values are refused.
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
    // m_sourceRaster pointed into the stack. The source itself stays, so the pixels can be made
    // again.
    m_sourceRaster = nullptr;
}

void ABitmap::dropSource()
{
    // Other bitmaps holding the same source keep it.
    m_source.reset();
    m_sourceRaster = nullptr;
    m_pixelError.clear();
}

int ABitmap::setPixelSource(std::shared_ptr<APixelSource> source, int width, int height, double dpiX,
                            double dpiY, int bitsPerPixel, int colorType)
{
    // Everything is checked before anything changes, so on 0 the bitmap is as it was. No pixels
    // are read here.
    const BI_BMPTYPE type = typeFor(bitsPerPixel, colorType);
    if (!source || !isResolution(dpiX) || !isResolution(dpiY) ||
        HTOBitmap::checkSize(width, height, type, bitsPerPixel) != HTO_OK)
        return 0;
    clearRasters();
    m_source = std::move(source);
    m_sourceWidth = width;
    m_sourceHeight = height;
    m_sourceBits = bitsPerPixel;
    m_sourceType = type;
    m_pixelError.clear();
    m_dpiX = dpiX;
    m_dpiY = dpiY;
    m_marquee.reset();
    invalidateResult();
    return 1;
}

int ABitmap::rebindPixelSource(std::shared_ptr<APixelSource> source, int width, int height, int bitsPerPixel,
                               int colorType)
{
    if (!source)
        return 0;
    // With nothing loaded, the new source takes over only if it records the same size, depth and
    // type.
    if (m_stack.empty()) {
        // Not read yet: the new source must make the same pixels in the same layout.
        if (!m_source || width != m_sourceWidth || height != m_sourceHeight || bitsPerPixel != m_sourceBits ||
            typeFor(bitsPerPixel, colorType) != m_sourceType)
            return 0;
        m_source = std::move(source);
        m_pixelError.clear();
        return 1;
    }
    // With results on top of the base raster, no source stands for what is shown.
    if (m_stack.size() != 1)
        return 0;
    HTOBitmap* raster = m_stack.front();
    if (raster->width() != width || raster->height() != height || raster->bitsPerPixel() != bitsPerPixel ||
        raster->type() != typeFor(bitsPerPixel, colorType))
        return 0;
    m_source = std::move(source);
    m_sourceWidth = raster->width();
    m_sourceHeight = raster->height();
    m_sourceBits = raster->bitsPerPixel();
    m_sourceType = raster->type();
    // The loaded raster now counts as the new source's raster, unchanged, so dropPixels may free
    // it.
    m_sourceRaster = raster;
    raster->markUnchanged();
    m_pixelError.clear();
    return 1;
}

bool ABitmap::loadFromSource()
{
    std::string why;
    // The last of the duplicates sharing pixels takes them over instead of copying them.
    auto* shared = dynamic_cast<ASharedPixels*>(m_source.get());
    // A use_count of 1 means no other duplicate holds the shared pixels.
    const bool last = shared && m_source.use_count() == 1;
    std::unique_ptr<HTOBitmap> raster;
    if (last) {
        raster = shared->take();
    } else if (auto made = m_source->makeRaster()) {
        raster = std::move(*made);
    } else {
        why = made.reason();
    }
    // A raster that disagrees with the recorded layout is refused, because callers already took
    // the size from the record.
    if (raster && (raster->width() != m_sourceWidth || raster->height() != m_sourceHeight ||
                   raster->bitsPerPixel() != m_sourceBits || raster->type() != m_sourceType)) {
        raster.reset();
        why = "the pixels read back do not have the bitmap's size and layout";
    }
    if (!raster) {
        // The reason is kept for arcaSerialize and deepCopy to pass on. The stack stays empty.
        m_pixelError = why.empty() ? std::string("the pixels could not be read back") : why;
        return false;
    }
    raster->setResolution(m_dpiX, m_dpiY);
    m_pixelError.clear();
    if (last) {
        // Nothing can make these pixels again: they are the bitmap's own from now on.
        dropSource();
        m_stack.push_back(raster.release());
        return true;
    }
    // Marked unchanged, so isUnchangedFromSource can tell later edits.
    raster->markUnchanged();
    m_sourceRaster = raster.get();
    m_stack.push_back(raster.release());
    return true;
}

uint64_t ABitmap::loadedBytes() const
{
    uint64_t bytes = 0;
    // Every raster on the stack counts, results too. For example, 1000 rows of 3000 bytes give
    // 3000000 bytes.
    for (const HTOBitmap* raster : m_stack)
        bytes += uint64_t(raster->rowBytes()) * uint64_t(raster->height());
    return bytes;
}

bool ABitmap::isRgb24() const
{
    // The top raster, or else the shared raster seen without taking it, tells the colour space.
    const HTOBitmap* raster = m_stack.empty() ? nullptr : m_stack.back();
    if (!raster)
        if (auto* shared = dynamic_cast<const ASharedPixels*>(m_source.get()))
            raster = shared->peek();
    if (raster)
        return raster->getBmpInfo().colorSpace == HTO_SPACE_RGB && raster->bitsPerPixel() == 24;
    // Other sources make their colour rasters as RGB.
    return m_source && m_sourceType == BI_COLOR && m_sourceBits == 24;
}

bool ABitmap::isUnchangedFromSource() const
{
    if (!m_source)
        return false;
    // With nothing loaded yet, the source still stands for the pixels.
    if (m_stack.empty())
        return true;
    return m_stack.size() == 1 && m_stack.front() == m_sourceRaster && m_sourceRaster->isUnchanged();
}

int ABitmap::dropPixels()
{
    // The source stays, so getFinalHTOBmp makes the pixels again when they are next needed.
    if (!isUnchangedFromSource() || m_stack.empty())
        return 0;
    clearRasters();
    return 1;
}

int ABitmap::createBitmap(int width, int height, double dpiX, double dpiY, int bitsPerPixel, int planes,
                          int colorType, int flags, const void* palette)
{
    // Only one plane and no palette are accepted.
    if (planes != 1 || palette || !isResolution(dpiX) || !isResolution(dpiY))
        return 0;
    auto raster =
        HTOBitmap::create(width, height, typeFor(bitsPerPixel, colorType), bitsPerPixel, dpiX, dpiY);
    if (!raster)
        return 0;
    // The blank raster replaces all rasters and any source.
    clearRasters();
    dropSource();
    m_stack.push_back(raster.release());
    m_dpiX = dpiX;
    m_dpiY = dpiY;
    m_marquee.reset();
    invalidateResult();
    return 1;
}

int ABitmap::getWidth() const
{
    // The top raster gives the size; before loading, the source's recorded size does; with
    // neither, 0.
    return !m_stack.empty() ? m_stack.back()->width() : m_source ? m_sourceWidth : 0;
}
int ABitmap::getHeight() const
{
    return !m_stack.empty() ? m_stack.back()->height() : m_source ? m_sourceHeight : 0;
}
int ABitmap::getBitsPerPixel() const
{
    return !m_stack.empty() ? m_stack.back()->bitsPerPixel() : m_source ? m_sourceBits : 0;
}

int ABitmap::onSetDPI(double dpiX, double dpiY)
{
    if (!isResolution(dpiX) || !isResolution(dpiY))
        return 0;
    // Reported before and after, since the extent changes: 600 pixels at 300 dpi span 2 units, and
    // at 150 dpi they span 4.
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
    // For example, 600 by 300 pixels at 300 dpi give a box of 2 by 1.
    return AFRect(0, 0, getWidth() / m_dpiX, getHeight() / m_dpiY);
}

void ABitmap::lockAccess()
{
    // Pixels not yet loaded are made from the source first.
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
    // channel picks one byte of each pixel and must be below bytesPerPixel.
    if (channel >= bpp || !buffer)
        return 0;
    // One channel: read the rectangle, replace that byte of every pixel, write it back.
    std::vector<uint8_t> merged(size_t(std::max(0, r.width())) * size_t(std::max(0, r.height())) *
                                size_t(bpp));
    if (raster->getBits(r, merged.data()) != HTO_OK)
        return 0;
    auto* in = static_cast<const uint8_t*>(buffer);
    // buffer has the rectangle's full pixel layout. With 3 bytes a pixel and channel 1, bytes 1,
    // 4, 7 and so on are taken.
    for (size_t i = size_t(channel); i < merged.size(); i += size_t(bpp))
        merged[i] = in[i];
    return raster->setBits(r, merged.data()) == HTO_OK;
}

const HTOBitmap* ABitmap::getPixelsToRead() const
{
    // Shared pixels are read in place, so reading them does not load or copy them.
    if (m_stack.empty())
        if (auto* shared = dynamic_cast<const ASharedPixels*>(m_source.get()))
            if (const HTOBitmap* raster = shared->peek())
                return raster;
    return getFinalHTOBmp();
}

HTOBitmap* ABitmap::getFinalHTOBmp() const
{
    // The pixels are made on first use; the bitmap looks the same to its callers before.
    if (m_stack.empty() && m_source)
        const_cast<ABitmap*>(this)->loadFromSource();
    // When loading failed, this gives null with the reason in m_pixelError, and the next call
    // tries again.
    return m_stack.empty() ? nullptr : m_stack.back();
}

void ABitmap::setHTOBitmap(HTOBitmap* raster)
{
    // Replacing the raster the source made (or would make) ends what the source stands for.
    if (m_stack.empty() ? m_source != nullptr : m_stack.back() == m_sourceRaster)
        dropSource();
    // The raster taken off is not deleted here; the new one is owned by the bitmap.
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
    // The bitmap owns the result from now on.
    m_stack.push_back(raster);
    invalidateResult();
}

bool ABitmap::removeResultBmp(HTOBitmap* raster)
{
    for (auto it = m_stack.begin(); it != m_stack.end(); ++it) {
        if (*it == raster) {
            // Removing the source's own raster ends what the source stands for. The removed raster
            // is not deleted here.
            if (raster == m_sourceRaster)
                dropSource();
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
    // The op hands its result to the bitmap. The op is deleted once the change is reported, along
    // with an undo record when undo is recorded.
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

// The list is emptied and then holds only this bitmap.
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
    // The marquee is clipped again on each call to the raster's current size. The pointer is to a
    // member that the next call overwrites.
    m_clippedMarquee = m_marquee->clippedTo(raster->width(), raster->height());
    return &m_clippedMarquee;
}

void ABitmap::setMarquee(const ARect& rect)
{
    // An empty rectangle clears the marquee.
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
    // Pixels are scaled to document units (1/dpi each) before the object's own matrix applies.
    return AQuickMatrix::scaling(1.0 / m_dpiX, 1.0 / m_dpiY) * getMatrix();
}

int ABitmap::draw(ADevice* device, ADrawInfo* info)
{
    // A hidden bitmap draws nothing and counts as drawn.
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
    if (other == this)
        return 1;
    if (!other || !AFigure::deepCopy(source))
        return 0;
    // Pixels the other's source can still make are shared through it, not copied; the copy
    // makes its own raster when it first needs one, and may change it freely.
    bool shareSource = other->isUnchangedFromSource();
    if (!shareSource && !other->m_source && other->m_stack.size() == 1) {
        // Pixels of its own, without results on top: both now share them until either needs
        // them, and each then works on a copy of its own (the last one on the raster itself).
        // The other bitmap shows the same pixels as before.
        auto* owner = const_cast<ABitmap*>(other);
        HTOBitmap* raster = owner->m_stack.front();
        owner->m_stack.clear();
        // The raster moves into a shared source, which both bitmaps will hold; the other bitmap
        // loads it back on first use.
        owner->m_source = std::make_shared<ASharedPixels>(std::unique_ptr<HTOBitmap>(raster));
        owner->m_sourceWidth = raster->width();
        owner->m_sourceHeight = raster->height();
        owner->m_sourceBits = raster->bitsPerPixel();
        owner->m_sourceType = raster->type();
        owner->m_sourceRaster = nullptr;
        owner->m_pixelError.clear();
        shareSource = true;
    }
    std::unique_ptr<HTOBitmap> copy;
    if (!shareSource) {
        // Only the top raster is cloned, so the copy holds the pixels as shown in a single raster.
        if (HTOBitmap* raster = other->getFinalHTOBmp()) {
            copy = raster->clone();
            if (!copy)
                return 0;
        } else if (other->m_source) {
            // When the other's source could not load, its reason is passed on and the copy fails
            // before anything here changes.
            m_pixelError = other->m_pixelError;
            return 0;
        }
    }
    // This bitmap's state is replaced only once the copy's pixels are in hand.
    clearRasters();
    dropSource();
    if (shareSource) {
        m_source = other->m_source;
        m_sourceWidth = other->m_sourceWidth;
        m_sourceHeight = other->m_sourceHeight;
        m_sourceBits = other->m_sourceBits;
        m_sourceType = other->m_sourceType;
    }
    if (copy)
        m_stack.push_back(copy.release());
    m_dpiX = other->m_dpiX;
    m_dpiY = other->m_dpiY;
    m_marquee.reset(other->m_marquee ? new HTOMarquee(*other->m_marquee) : nullptr);
    return 1;
}

ABitmap* ABitmap::deepDuplicate() const
{
    // Null when duplicate() gives something that is not an ABitmap.
    return dynamic_cast<ABitmap*>(duplicate());
}

int ABitmap::arcaSerialize(AArchive& ar)
{
    ar.TagStart();
    // Tag 0 holds the figure, tag 1 the resolution, and tag 2 the pixels: width, height, type and
    // bits, then the rows of the top raster.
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
    // Storing loads the pixels from the source when they are not loaded.
    HTOBitmap* raster = getFinalHTOBmp();
    // A record without the pixels the bitmap stands for would lose them without a word.
    if (ar.isStoring() && !raster && m_source) {
        ar.setFailed(m_pixelError.c_str());
        return 0;
    }
    // A bitmap without pixels writes 0, 0, BI_NONE, 0 and no rows, and such a record loads as an
    // empty bitmap.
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
            ar.writeBytes(std::as_const(*raster).row(y), raster->rowBytes());
    } else if (ar.good()) {
        // Loading replaces every raster and any source, even when the record holds no pixels.
        clearRasters();
        dropSource();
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
            // When the archive runs short, the raster is never pushed and is freed with its
            // unique_ptr.
            for (int y = 0; y < height && ar.good(); ++y)
                ar.readBytes(loaded->row(y), loaded->rowBytes());
            if (ar.good())
                m_stack.push_back(loaded.release());
        }
    }
    ar.TagEnd();
    // Gives 1 only while the archive is still good after every exchange.
    return ar.good() ? 1 : 0;
}
