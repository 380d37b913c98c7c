// Plain values shared by the raster toolkit: pixel layouts, rectangles, raster descriptions and
// the status codes every operation returns.
#pragma once

#include "status/Status.h"

#include <cstddef>
#include <cstdint>

// Colour modes of a raster. The numbers are stored and passed around by callers, so they never
// change meaning.
enum BI_BMPTYPE : int {
    BI_NONE = 0,
    BI_MASK = 1,   // 8 bits a pixel: coverage, 0 transparent to 255 opaque
    BI_GREY = 2,   // 8 bits a pixel: luminance
    BI_COLOR = 4,  // 24 bits (R, G, B) or 32 bits (R, G, B, A) a pixel
};

// Colour spaces that go with BI_COLOR; every other mode has none.
enum HTOColorSpace : int {
    HTO_SPACE_NONE = 0,
    HTO_SPACE_RGB = 1
};

// Status codes: 0 is success, every failure is negative so that callers can test `< 0`.
enum HTOStatus : int {
    HTO_OK = 0,
    HTO_ERR_PARAM = -1,       // a bad argument: unknown mode, method or rectangle
    HTO_ERR_MEMORY = -2,      // the pixels could not be allocated
    HTO_ERR_SIZE = -3,        // a size of zero or beyond the toolkit's limits
    HTO_ERR_NO_SOURCE = -4,   // an operation run without a source raster
    HTO_ERR_CANCELLED = -18,  // the user stopped the operation through its progress
};

// A short English text for a status, for logs and error messages.
const char* HTOStatusText(int status);
// The one place a raster code becomes a gxv::Status: success for 0 and above, the user's
// cancel for HTO_ERR_CANCELLED, otherwise a failure with the code's text.
gxv::Status HTOStatusOf(int status);

// A pixel rectangle; right and bottom are exclusive, so (0, y, width, y + 1) is row y.
struct HTORect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool isEmpty() const { return right <= left || bottom <= top; }
};

// What a raster is: its size, layout and resolution.
struct HTOBmpInfo {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    BI_BMPTYPE type = BI_NONE;
    int colorSpace = HTO_SPACE_NONE;
    double xDpi = 72.0;
    double yDpi = 72.0;
    size_t rowBytes = 0;  // bytes of one row; rows are packed without padding
};

// A device-independent view of a raster: its description and its pixels, rows top to bottom.
// The pixels belong to the raster the view was taken from.
struct HTOBiBmp {
    HTOBmpInfo info;
    const uint8_t* bits = nullptr;
};
