// ABmpZoomOp: a resize as a host bitmap operation. Wrapping the toolkit's zoom in the host's
// operation shape lets a resize go through a bitmap's onAddBitmapOp like any filter: it is
// undoable, and a 3D image hands it on to every frame.
#pragma once

#include "host/model/ABitmapOp.h"

class ABmpZoomOp : public ABitmapOp {
public:
    // width x height: the new pixel size; method: the toolkit's resampling method code
    // (0 nearest neighbour, 1 bilinear, 2 bicubic), passed through unchanged.
    ABmpZoomOp(unsigned width, unsigned height, int method);
    ~ABmpZoomOp() override;

    const AString& getClassName() const override;
    ARoot* createInstance() const override { return nullptr; }

    // Resamples raster (or, with a marquee, the marquee's part of it) to the operation's size
    // and keeps the new raster as the result. The result records how the zoom ended: check its
    // doOperations for a failure or a cancel. Null when no raster could be made at all.
    HTOBitmap* apply(HTOBitmap* raster, HTOMarquee* marquee, HTOProgressInfo* progress) override;

    unsigned getTargetWidth() const { return m_width; }
    unsigned getTargetHeight() const { return m_height; }
    int getMethod() const { return m_method; }

private:
    unsigned m_width;
    unsigned m_height;
    int m_method;
};
