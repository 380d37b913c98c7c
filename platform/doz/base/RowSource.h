// A pull interface for row pipelines: a sink (a TIFF writer, a package view, a caller
// reading scanlines) asks its source for one row at a time, and each stage asks the stage
// before it only for the rows it needs, so memory stays bounded by a few rows of every
// stage whatever the image size.
#pragma once

#include "status/Status.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace vx_doz {

class RowSource {
public:
    virtual ~RowSource() = default;

    virtual int width() const = 0;
    virtual int height() const = 0;
    virtual int bytesPerPixel() const = 0;

    // Bytes in one row as read fills it.
    size_t rowBytes() const { return size_t(width()) * size_t(bytesPerPixel()); }

    // Fills `out` (rowBytes() bytes) with row y, 0 <= y < height(); a failure says why, in
    // words a caller may pass on unchanged. Rows may be asked in any order, though sources are
    // fastest when rows come in ascending order.
    virtual gxv::Status read(int y, uint8_t* out) = 0;
};

}  // namespace vx_doz
