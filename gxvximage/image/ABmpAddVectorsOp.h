// ABmpAddVectorsOp: burning vector objects into a raster, as a host bitmap operation. It makes
// "Add Vectors" go the way of any filter: the 3D image hands it to the current frame and, with
// apply to all, to every other frame and mask, each one undoable.
#pragma once

#include "host/model/ABitmapOp.h"
#include "host/core/AQuickMatrix.h"

class ABitmap;
class AObList;

class ABmpAddVectorsOp : public ABitmapOp {
public:
    // vectors: the objects to draw, not owned, to outlive the operation. pixelToDocument: where
    // the pixels of the rasters it is applied to lie in the document (the image's frames all
    // share one placement, so the objects land at the same place in each).
    ABmpAddVectorsOp(const AObList* vectors, const AQuickMatrix& pixelToDocument);
    ~ABmpAddVectorsOp() override;

    const AString& getClassName() const override;
    ARoot* createInstance() const override { return nullptr; }

    // A copy of raster with the objects drawn into it, kept as the result; raster itself is not
    // changed. Null when no copy could be made or there is no view to draw through. The
    // marquee and progress are not used.
    HTOBitmap* apply(HTOBitmap* raster, HTOMarquee* marquee, HTOProgressInfo* progress) override;

    const AQuickMatrix& getMatrix() const { return m_matrix; }

private:
    const AObList* m_vectors;
    AQuickMatrix m_matrix;
};

// Draws the objects of vectors into bitmap's pixels where they lie over it, tile by tile through
// an off-screen device of the active view. A bitmap of another depth than 24 bits is drawn at 24
// and returned to its own mode. 1 done; 0 without an active view (nothing drawn) or when a tile
// could not be moved.
int rasterizeVectors(ABitmap* bitmap, const AObList& vectors);
