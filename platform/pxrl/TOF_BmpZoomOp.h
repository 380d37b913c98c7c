// TOF_BmpZoomOp: a copy of a raster resampled to a new pixel size, in the same colour mode and
// at the same resolution (the caller decides what the new size means physically). With a
// marquee, only the marquee's part of the source is resampled to the new size.
#pragma once

#include "pxrl/HTOResample.h"
#include "pxrl/TOF_Operation.h"

class TOF_BmpZoomOp : public TOF_Operation {
public:
    // width x height: the result's pixel size; method: an HTOZoomMethod code. An unknown
    // method or a refused size makes doAction fail with HTO_ERR_PARAM or HTO_ERR_SIZE.
    TOF_BmpZoomOp(unsigned width, unsigned height, int method);

protected:
    std::unique_ptr<HTOBitmap> makeResult(const HTOBitmap& source, int& status) override;
    int run(const HTOBitmap& source, HTOBitmap& result, HTOProgressInfo* progress) override;

private:
    unsigned m_width;
    unsigned m_height;
    int m_method;
};
