// ABitmap: the host's raster object. Its pixels live in PXRL rasters: the original raster and
// the results that raster operations added on top of it (each one undoable). The raster on top
// is the final raster, which is what is drawn, read and written. The bitmap's local extent is
// its pixel size divided by its resolution, in inches; the matrix places it in the document.
#pragma once

#include "host/model/AFigure.h"
#include "host/core/AObList.h"

#include "pxrl/HTOMarquee.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ABitmapOp;
class APixelSource;
class HTOBitmap;

class ABitmap : public AFigure {
public:
    ABitmap();
    ~ABitmap() override;

    static const AString& stgetClassName();
    static ARoot* stcreateInstance() { return new ABitmap(); }
    const AString& getClassName() const override { return stgetClassName(); }
    ARoot* createInstance() const override { return stcreateInstance(); }

    // --- Making the pixels -------------------------------------------------------------------
    // Replaces the bitmap's rasters with a new, black one. bitsPerPixel 8 (with colorType
    // BI_GREY or BI_MASK), 24 or 32 (colour); planes must be 1, flags are the host's, and a
    // palette is not supported (must be null). 1 on success, 0 when refused.
    int createBitmap(int width, int height, double dpiX, double dpiY, int bitsPerPixel, int planes,
                     int colorType, int flags, const void* palette);

    // --- Pixels on demand --------------------------------------------------------------------
    // Gives the bitmap a raster of this layout (as createBitmap takes it) whose pixels source
    // makes when they are first needed. 1 on success, 0 when the layout is refused.
    int setPixelSource(std::shared_ptr<APixelSource> source, int width, int height, double dpiX, double dpiY,
                       int bitsPerPixel, int colorType);
    // Makes source the origin of the pixels the bitmap now holds (they were just written where
    // source reads them, in the layout given, as createBitmap takes it), so that they may be
    // given back. 0 when the bitmap holds more than its one raster, or pixels not read yet of
    // another layout.
    int rebindPixelSource(std::shared_ptr<APixelSource> source, int width, int height, int bitsPerPixel,
                          int colorType);
    // The pixels to read, without making a copy of pixels the bitmap shares with duplicates;
    // never to be written through. Null as getFinalHTOBmp.
    const HTOBitmap* getPixelsToRead() const;
    bool hasPixelSource() const { return m_source != nullptr; }
    // Whether the pixels are 24-bit RGB colour, told without reading them.
    bool isRgb24() const;
    const std::shared_ptr<APixelSource>& getPixelSource() const { return m_source; }
    // Whether the bitmap's pixels are still those its source makes: not loaded yet, or loaded
    // and unchanged (false without a source).
    bool isUnchangedFromSource() const;
    // Whether the pixels are in memory (always, for a bitmap without a source).
    bool arePixelsLoaded() const { return !m_stack.empty(); }
    // Bytes the rasters in memory hold.
    uint64_t loadedBytes() const;
    // Frees the raster when the source can make it again: it is the one raster, and its pixels
    // are still those the source gave. 1 when freed. A raster pointer taken before is invalid
    // afterwards, so callers drop pixels only where no such pointer is held.
    int dropPixels();
    // Why the source could not make the pixels, the last time it was asked; empty otherwise.
    const std::string& lastError() const { return m_pixelError; }

    // --- Description -------------------------------------------------------------------------
    bool hasRaster() const { return !m_stack.empty() || m_source; }
    int getWidth() const;
    int getHeight() const;
    int getBitsPerPixel() const;
    double getXDPI() const { return m_dpiX; }
    double getYDPI() const { return m_dpiY; }
    // Sets the resolution (positive values only), which changes the physical size; reports the
    // drawing area before and after.
    virtual int onSetDPI(double dpiX, double dpiY);
    AFRect getLocalBox() const override;

    // --- Pixel access ------------------------------------------------------------------------
    // Bracket readData/writeData; they act on the final raster.
    void lockAccess();
    void unlockAccess();
    // Copies the pixels of rect (rows packed tightly) out of or into the final raster.
    // channel -1 writes whole pixels; 0 to bytes-per-pixel - 1 writes only that channel from
    // the buffer's pixels. 1 on success, 0 when refused.
    int readData(const ARect& rect, void* buffer) const;
    int writeData(const ARect& rect, const void* buffer, int channel);

    // --- Rasters -----------------------------------------------------------------------------
    // The raster shown: the last result, or the original raster; null without pixels.
    virtual HTOBitmap* getFinalHTOBmp() const;
    HTOBitmap* getHTOBitmap() const { return ABitmap::getFinalHTOBmp(); }
    // Replaces the final raster by raster (taken over); the caller takes the one it replaces,
    // which it got from getHTOBitmap. Null removes the final raster (detaches it).
    void setHTOBitmap(HTOBitmap* raster);
    // Puts raster (taken over) on top as the new final raster.
    void addResultBmp(HTOBitmap* raster);
    // Takes raster off the stack, giving it to the caller; false when it is not there.
    bool removeResultBmp(HTOBitmap* raster);
    int getResultCount() const { return int(m_stack.size()) - 1; }

    // --- Raster operations -------------------------------------------------------------------
    // Keeps the result raster of op, which the host has applied to the final raster, as the
    // new final raster, with an undo operation. Takes and deletes op, except when it refuses
    // (a locked bitmap, an op without result): then 0 and op stays the caller's.
    virtual int onAddBitmapOp(ABitmapOp* op);
    // Fills list with the bitmaps a raster operation acts on: this one.
    virtual void getBmpList(AObList& list);
    // The marquee raster operations are limited to, clipped to the final raster; null when the
    // whole raster is meant. Owned by the bitmap.
    HTOMarquee* getClippedMarquee();
    // Sets the marquee in pixels; an empty rectangle clears it.
    void setMarquee(const ARect& rect);
    // Tile size for drawing into the bitmap through an off-screen device.
    void getRasterizeBufferSize(int& width, int& height) const;

    // --- Drawing and output ------------------------------------------------------------------
    int draw(ADevice* device, ADrawInfo* info) override;
    // Bitmap resource IDs of the object kind's shape image; 0 when it has none.
    virtual void getShapeImage(unsigned short& large, unsigned short& small) const;
    // Maps raster pixel coordinates to document coordinates.
    AQuickMatrix getPixelToDocument() const;

    // --- Copy and persistence ----------------------------------------------------------------
    // Copies the figure part, the resolution and the final raster (results are not copied).
    int deepCopy(const ARoot& source) override;
    // A new bitmap of the same class made a copy of this one, or null. Owned by the caller.
    ABitmap* deepDuplicate() const;
    // The figure part, the resolution and the final raster's pixels.
    int arcaSerialize(AArchive& ar) override;

protected:
    // The raster a mask-aware draw uses as coverage; null for plain bitmaps.
    virtual const HTOBitmap* getDrawMask() const { return nullptr; }

private:
    void clearRasters();
    // Makes the raster from the source; false with the reason in m_pixelError.
    bool loadFromSource();
    // Forgets the source: the pixels no longer come from it.
    void dropSource();

    std::vector<HTOBitmap*> m_stack;  // owned; [0] the original, then results
    // The pixels' source and the layout it gives; while the pixels are not loaded m_stack is
    // empty. m_sourceRaster is the raster the source made (or was rebound to) while it is the
    // only one; its change mark tells whether it still holds the source's pixels.
    std::shared_ptr<APixelSource> m_source;
    int m_sourceWidth = 0;
    int m_sourceHeight = 0;
    int m_sourceBits = 0;
    int m_sourceType = 0;
    HTOBitmap* m_sourceRaster = nullptr;
    std::string m_pixelError;
    double m_dpiX = 72.0;
    double m_dpiY = 72.0;
    std::unique_ptr<HTOMarquee> m_marquee;
    HTOMarquee m_clippedMarquee;
};
