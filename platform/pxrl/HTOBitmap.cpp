/*
 * Implements the raster and its display caches. The factories check mode, depth and size through
 * checkSize and build the header with withoutPixels. They then either calloc zeroed rows or adopt
 * a caller's block marked borrowed, which the destructor leaves alone. setBits drops the cached
 * copies at once outside a prepAccess/endAccess bracket; inside one it sets m_written for the
 * outermost endAccess. The const getters build the preview with resampleRaster and the full-size
 * copy with convertRaster on first use, keeping them in mutable members.
 */
#include "pxrl/HTOBitmap.h"

#include "pxrl/HTOConvert.h"
#include "pxrl/HTOResample.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <sys/mman.h>

namespace {

int defaultBits(BI_BMPTYPE type)
{
    return type == BI_COLOR ? 24 : 8;
}

// Grey may be 8 or 16 bits and colour 24 or 32; masks only 8, and any other mode is refused.
bool isValidLayout(BI_BMPTYPE type, int bits)
{
    switch (type) {
    case BI_MASK:
        return bits == 8;
    case BI_GREY:
        // 16 bits for levels finer than a picture's, a depth map's.
        return bits == 8 || bits == 16;
    case BI_COLOR:
        return bits == 24 || bits == 32;
    default:
        return false;
    }
}

// Right and bottom may equal the raster's sides, so {0, 0, width, height} covers all of it; an
// empty rect fails.
bool isInside(const HTORect& r, int width, int height)
{
    return !r.isEmpty() && r.left >= 0 && r.top >= 0 && r.right <= width && r.bottom <= height;
}

// A large raster is first written a page at a time (a decoder filling it row by row), and a
// fault for each 4 KB page costs as much as the decoding itself: where the system gives huge
// pages on request, the raster's whole 2 MB stretches are asked for them.
constexpr size_t kHugePage = size_t(2) << 20;

// Advises only the whole 2 MB stretches inside the block and skips blocks under 4 MB; the return
// of madvise is not checked.
void preferHugePages(void* block, size_t bytes)
{
#ifdef MADV_HUGEPAGE
    if (bytes < 2 * kHugePage)
        return;
    // Start rounds the address up to a 2 MB boundary and end rounds the block's end down: a block
    // at 0x100000 of 8 MB gives 0x200000 to 0x800000, so 6 MB is advised.
    const uintptr_t start = (reinterpret_cast<uintptr_t>(block) + kHugePage - 1) & ~uintptr_t(kHugePage - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(block) + bytes) & ~uintptr_t(kHugePage - 1);
    if (end > start)
        ::madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
#else
    (void)block;
    (void)bytes;
#endif
}

}  // namespace

int HTOBitmap::checkSize(int width, int height, BI_BMPTYPE type, int bitsPerPixel)
{
    // Layout is checked before size, so an unknown depth reports HTO_ERR_PARAM even when the size
    // is also bad.
    int bits = bitsPerPixel == 0 ? defaultBits(type) : bitsPerPixel;
    if (!isValidLayout(type, bits))
        return HTO_ERR_PARAM;
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide)
        return HTO_ERR_SIZE;
    // Both sides are at most 2^20 and a pixel at most 4 bytes, so this cannot overflow 64 bits.
    uint64_t bytes = uint64_t(width) * uint64_t(height) * uint64_t(bits / 8);
    // 40000 by 40000 at 24 bits is 4.8e9 bytes, above the 4 GiB limit, and is refused; the
    // SIZE_MAX test refuses what a 32-bit size_t could not hold.
    if (bytes > kMaxBytes || bytes > SIZE_MAX)
        return HTO_ERR_SIZE;
    return HTO_OK;
}

std::unique_ptr<HTOBitmap> HTOBitmap::withoutPixels(int width, int height, BI_BMPTYPE type, int bits)
{
    std::unique_ptr<HTOBitmap> bmp(new HTOBitmap());
    bmp->m_info.width = width;
    bmp->m_info.height = height;
    bmp->m_info.bitsPerPixel = bits;
    bmp->m_info.type = type;
    bmp->m_info.colorSpace = type == BI_COLOR ? HTO_SPACE_RGB : HTO_SPACE_NONE;
    // Rows are packed with no padding: a 10-pixel row at 24 bits is 30 bytes.
    bmp->m_info.rowBytes = size_t(width) * size_t(bits / 8);
    return bmp;
}

std::unique_ptr<HTOBitmap> HTOBitmap::create(int width, int height, BI_BMPTYPE type, int bitsPerPixel,
                                             double xDpi, double yDpi, int* status)
{
    auto fail = [status](int code) {
        if (status)
            *status = code;
        return std::unique_ptr<HTOBitmap>();
    };
    int bits = bitsPerPixel == 0 ? defaultBits(type) : bitsPerPixel;
    if (int check = checkSize(width, height, type, bits); check != HTO_OK)
        return fail(check);

    std::unique_ptr<HTOBitmap> bmp = withoutPixels(width, height, type, bits);
    bmp->setResolution(xDpi, yDpi);
    // calloc hands out zeroed pages lazily, so a new raster costs nothing until it is written.
    bmp->m_pixels = static_cast<uint8_t*>(std::calloc(size_t(height), bmp->m_info.rowBytes));
    if (!bmp->m_pixels)
        return fail(HTO_ERR_MEMORY);
    preferHugePages(bmp->m_pixels, size_t(height) * bmp->m_info.rowBytes);
    if (status)
        *status = HTO_OK;
    return bmp;
}

std::unique_ptr<HTOBitmap> HTOBitmap::NewBiBmpCopy(const HTOBiBmp& source)
{
    const HTOBmpInfo& info = source.info;
    if (!source.bits)
        return nullptr;
    auto bmp = create(info.width, info.height, info.type, info.bitsPerPixel, info.xDpi, info.yDpi);
    if (!bmp)
        return nullptr;
    // A zero stride in the source means packed rows; a stride shorter than a packed row is
    // refused, and bytes past rowBytes() in a longer one are skipped.
    size_t srcStride = info.rowBytes ? info.rowBytes : bmp->rowBytes();
    if (srcStride < bmp->rowBytes())
        return nullptr;
    for (int y = 0; y < info.height; ++y)
        std::memcpy(bmp->row(y), source.bits + size_t(y) * srcStride, bmp->rowBytes());
    return bmp;
}

std::unique_ptr<HTOBitmap> HTOBitmap::borrow(int width, int height, BI_BMPTYPE type, uint8_t* pixels)
{
    // Borrowing always takes the mode's default depth, so a 16-bit grey or 32-bit colour block
    // cannot be borrowed.
    const int bits = defaultBits(type);
    if (!pixels || checkSize(width, height, type, bits) != HTO_OK)
        return nullptr;
    std::unique_ptr<HTOBitmap> bmp = withoutPixels(width, height, type, bits);
    bmp->m_pixels = pixels;
    bmp->m_borrowed = true;
    return bmp;
}

HTOBitmap::~HTOBitmap()
{
    if (!m_borrowed)
        std::free(m_pixels);
}

std::unique_ptr<HTOBitmap> HTOBitmap::clone() const
{
    // Resolution travels in the view's info; status and display ratio are copied by hand, while
    // cached copies and bracket state start fresh.
    auto copy = NewBiBmpCopy(getBiBmp());
    if (copy) {
        copy->m_status = m_status;
        copy->m_displayRatio = m_displayRatio;
    }
    return copy;
}

void HTOBitmap::setResolution(double xDpi, double yDpi)
{
    if (std::isfinite(xDpi) && xDpi > 0)
        m_info.xDpi = xDpi;
    if (std::isfinite(yDpi) && yDpi > 0)
        m_info.yDpi = yDpi;
}

unsigned HTOBitmap::getBmpSpace() const
{
    // A 1000 by 1000 raster at 24 bits holds 3,000,000 bytes, 2.86 MiB, and reports 3.
    uint64_t bytes = uint64_t(m_info.rowBytes) * uint64_t(m_info.height);
    return unsigned((bytes + (1u << 20) - 1) >> 20);
}

void HTOBitmap::prepAccess()
{
    ++m_accessDepth;
}

void HTOBitmap::endAccess()
{
    if (m_accessDepth > 0)
        --m_accessDepth;
    // Only the outermost end of a bracket that wrote drops the copies, and every preview goes, not
    // just the current ratio's.
    if (m_accessDepth == 0 && m_written) {
        m_written = false;
        ClearPreviewBmps(1);
        ClearFinalBmps();
    }
}

int HTOBitmap::getBits(const HTORect& rect, void* buffer) const
{
    if (!buffer || !isInside(rect, width(), height()))
        return HTO_ERR_PARAM;
    size_t bpp = size_t(bytesPerPixel());
    size_t span = size_t(rect.width()) * bpp;
    auto* out = static_cast<uint8_t*>(buffer);
    for (int y = rect.top; y < rect.bottom; ++y, out += span)
        std::memcpy(out, row(y) + size_t(rect.left) * bpp, span);
    return HTO_OK;
}

int HTOBitmap::setBits(const HTORect& rect, const void* buffer)
{
    if (!buffer || !isInside(rect, width(), height()))
        return HTO_ERR_PARAM;
    size_t bpp = size_t(bytesPerPixel());
    size_t span = size_t(rect.width()) * bpp;
    auto* in = static_cast<const uint8_t*>(buffer);
    for (int y = rect.top; y < rect.bottom; ++y, in += span)
        std::memcpy(row(y) + size_t(rect.left) * bpp, in, span);
    // Outside a bracket there is no end to wait for: the display copies go at once.
    if (m_accessDepth == 0) {
        ClearPreviewBmps(1);
        ClearFinalBmps();
    } else {
        m_written = true;
    }
    return HTO_OK;
}

void HTOBitmap::resetDisplayRatio(double ratio)
{
    if (std::isfinite(ratio) && ratio > 0)
        m_displayRatio = ratio;
}

const HTOBitmap* HTOBitmap::getPreviewBmp() const
{
    // No enlarged copy is made; at ratio 1 or above the raster shows itself.
    if (m_displayRatio >= 1.0)
        return this;
    auto found = m_previews.find(m_displayRatio);
    if (found != m_previews.end())
        return found->second.get();
    // 1000 by 750 at 0.1 gives 100 by 75; a 5-pixel side at 0.01 rounds to 0 and is raised to 1.
    int w = std::max(1, int(std::lround(width() * m_displayRatio)));
    int h = std::max(1, int(std::lround(height() * m_displayRatio)));
    auto preview = create(w, h, type(), bitsPerPixel(), xDpi() * m_displayRatio, yDpi() * m_displayRatio);
    if (!preview)
        return nullptr;
    HTORect all{0, 0, width(), height()};
    // A failed preview is not cached, so the next call tries again.
    if (resampleRaster(*this, all, *preview, HTO_ZOOM_BILINEAR, nullptr) != HTO_OK)
        return nullptr;
    const HTOBitmap* result = preview.get();
    m_previews[m_displayRatio] = std::move(preview);
    return result;
}

const HTOBitmap* HTOBitmap::getFinalBmp() const
{
    if (m_final)
        return m_final.get();
    // Always 32-bit colour at full size; convertRaster gives grey and 24-bit colour sources alpha
    // 255.
    auto display = create(width(), height(), BI_COLOR, 32, xDpi(), yDpi());
    if (!display || convertRaster(*this, *display, nullptr) != HTO_OK)
        return nullptr;
    m_final = std::move(display);
    return m_final.get();
}

void HTOBitmap::ClearPreviewBmps(int all)
{
    if (all) {
        m_previews.clear();
        return;
    }
    // With 0 only the current ratio's entry stays: after resetDisplayRatio(0.25), previews made at
    // 0.5 go.
    std::erase_if(m_previews, [this](const auto& entry) { return entry.first != m_displayRatio; });
}

void HTOBitmap::ClearFinalBmps()
{
    m_final.reset();
}
