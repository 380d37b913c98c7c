// HTOBitmap: a raster held in memory as one block of packed rows, top row first. Grey and mask
// rasters have 1 byte a pixel, colour rasters 3 (R, G, B) or 4 (R, G, B, A).
//
// Callers exchange pixels by rectangles of rows (getBits/setBits) inside a prepAccess/endAccess
// bracket; a bracket that wrote pixels drops the cached display copies when it ends. Operations
// (TOF_ChangeColorMode, TOF_BmpZoomOp) make new rasters and record in them how they ended, which
// doOperations reports.
#pragma once

#include "pxrl/HTOTypes.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>

class HTOProgressInfo;

class HTOBitmap {
public:
    // Largest side and largest pixel block the toolkit accepts; bigger requests are refused
    // before anything is allocated.
    static constexpr int kMaxSide = 1 << 20;
    static constexpr uint64_t kMaxBytes = uint64_t(4) << 30;

    // A new raster with every byte zero (black; an empty mask). bitsPerPixel 0 takes the mode's
    // default (8, or 24 for colour). Null when the mode, the bit depth or the size is refused
    // or memory runs out; `status`, when given, receives the reason.
    static std::unique_ptr<HTOBitmap> create(int width, int height, BI_BMPTYPE type, int bitsPerPixel = 0,
                                             double xDpi = 72.0, double yDpi = 72.0, int* status = nullptr);
    // Checks a size and layout without allocating; HTO_OK or the reason it would be refused.
    static int checkSize(int width, int height, BI_BMPTYPE type, int bitsPerPixel);
    // A new raster holding a copy of a device-independent view's pixels; null when refused.
    static std::unique_ptr<HTOBitmap> NewBiBmpCopy(const HTOBiBmp& source);
    // A raster over pixels held elsewhere, packed rows as create() lays them out (a mapped file's,
    // say), without copying them: the holder keeps them alive and writable for as long as the
    // raster lives, and frees them. Null when the layout or the size is refused.
    static std::unique_ptr<HTOBitmap> borrow(int width, int height, BI_BMPTYPE type, uint8_t* pixels);

    ~HTOBitmap();
    HTOBitmap(const HTOBitmap&) = delete;
    HTOBitmap& operator=(const HTOBitmap&) = delete;

    // A full copy (pixels, resolution, status); null when memory runs out.
    std::unique_ptr<HTOBitmap> clone() const;

    // --- Description -------------------------------------------------------------------------
    int width() const { return m_info.width; }
    int height() const { return m_info.height; }
    int bitsPerPixel() const { return m_info.bitsPerPixel; }
    int bytesPerPixel() const { return m_info.bitsPerPixel / 8; }
    BI_BMPTYPE type() const { return m_info.type; }
    size_t rowBytes() const { return m_info.rowBytes; }
    double xDpi() const { return m_info.xDpi; }
    double yDpi() const { return m_info.yDpi; }
    // Resolutions must be positive; other values are ignored.
    void setResolution(double xDpi, double yDpi);
    const HTOBmpInfo& getBmpInfo() const { return m_info; }
    // Memory held by the pixels in whole mebibytes, rounded up; callers use it to decide
    // whether an operation is long enough to show progress.
    unsigned getBmpSpace() const;

    // --- Pixel access ------------------------------------------------------------------------
    // Bracket a run of getBits/setBits calls. Brackets nest; the outermost endAccess after a
    // write drops the display copies, which no longer show the pixels.
    void prepAccess();
    void endAccess();
    // Copies the pixels of rect into buffer (or buffer into rect), rows packed tightly:
    // rect.width() * bytesPerPixel() bytes a row. HTO_ERR_PARAM when rect is empty or leaves
    // the raster.
    int getBits(const HTORect& rect, void* buffer) const;
    int setBits(const HTORect& rect, const void* buffer);
    // Direct row pointers for operations that stream over the whole raster. A writable row
    // counts as written (see isUnchanged).
    uint8_t* row(int y)
    {
        m_changed.store(true, std::memory_order_relaxed);
        return m_pixels + size_t(y) * m_info.rowBytes;
    }
    const uint8_t* row(int y) const { return m_pixels + size_t(y) * m_info.rowBytes; }
    // A device-independent view of the pixels, valid while the raster lives unchanged.
    HTOBiBmp getBiBmp() const { return HTOBiBmp{m_info, m_pixels}; }

    // --- Change mark -------------------------------------------------------------------------
    // Whether no pixel can have been written since markUnchanged. Every road to the pixels for
    // writing (setBits, a writable row) sets the mark, so whoever made a raster that is still
    // unchanged can make it again instead of keeping it. A new raster counts as changed.
    bool isUnchanged() const { return !m_changed.load(std::memory_order_relaxed); }
    void markUnchanged() { m_changed.store(false, std::memory_order_relaxed); }

    // --- Results of operations ---------------------------------------------------------------
    // How the operation that made this raster ended: HTO_OK, or a negative status when it failed
    // or was cancelled (the pixels are then incomplete). The progress argument is kept for
    // callers that pass one; the work has already been done when the raster was made.
    int doOperations(HTOProgressInfo* progress) const { return m_status; }
    // Set by operations on the rasters they produce.
    void setOperationStatus(int status) { m_status = status; }

    // --- Display copies ----------------------------------------------------------------------
    // The scale at which the raster is shown; the preview is made at that scale.
    void resetDisplayRatio(double ratio);
    double displayRatio() const { return m_displayRatio; }
    // A reduced copy at the display ratio, made on first use and kept; the raster itself when
    // the ratio is 1 or more. Null when it cannot be made.
    const HTOBitmap* getPreviewBmp() const;
    // A full-size 32-bit colour copy for drawing, made on first use and kept. Null when it
    // cannot be made.
    const HTOBitmap* getFinalBmp() const;
    // Drop cached previews: with all != 0 every one, with 0 those made for other ratios than
    // the current one.
    void ClearPreviewBmps(int all);
    // Drop the cached full-size display copy.
    void ClearFinalBmps();
    bool hasDisplayCopies() const { return !m_previews.empty() || m_final; }

private:
    // The raster's description for a size already checked; its pixels are the caller's to set.
    static std::unique_ptr<HTOBitmap> withoutPixels(int width, int height, BI_BMPTYPE type, int bits);
    HTOBitmap() = default;

    HTOBmpInfo m_info;
    uint8_t* m_pixels = nullptr;  // calloc'ed and freed by the destructor, unless borrowed
    bool m_borrowed = false;
    int m_status = HTO_OK;
    int m_accessDepth = 0;
    bool m_written = false;
    // Atomic: the rows of one raster are written from several threads at once (a resize shares
    // its bands between the cores), and each writable row sets the mark.
    std::atomic<bool> m_changed{true};
    double m_displayRatio = 1.0;
    mutable std::map<double, std::unique_ptr<HTOBitmap>> m_previews;  // by display ratio
    mutable std::unique_ptr<HTOBitmap> m_final;
};
