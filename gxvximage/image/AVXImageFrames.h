// AVXImageFrames: the 3D image's frames as its package's views hold them. Pixels move between a
// view and a frame one row at a time, in either direction; a frame may also read its pixels
// from its view's file when first needed, and give them back when memory runs short.
//
// Neither direction holds more than a row of either side besides the frame itself, so a package
// of any size loads and stores in the memory its frames take. View rows are 3 bytes a pixel
// (colour) or 4 (colour, then the mask byte); a frame keeps the colour in its own raster and the
// mask byte in its mask bitmap.
#pragma once

#include "status/Expected.h"
#include "status/Status.h"

#include <memory>
#include <string>

class ABitmap;
class AObList;
class AProgressReporter;

namespace vx_doz {
class VxImage;
}

class AVXImageFrames {
public:
    // A new frame read from view at dpi, rows streamed straight into it, reporting from base to
    // base + span; a cancel or failure gives no frame.
    static gxv::Expected<std::unique_ptr<ABitmap>> fromView(vx_doz::VxImage& view, double dpi,
                                                            AProgressReporter* progress, int base, int span);
    // Writes frame into view row by row.
    static gxv::Status toView(const ABitmap& frame, vx_doz::VxImage& view);

    // A new frame whose pixels (and mask, when masked) are read from the view file at path when
    // first needed; name is the file as messages name it. On failure `exhausted` tells that the
    // program is out of file descriptors (the view can still be read at once).
    static gxv::Expected<std::unique_ptr<ABitmap>> onDemand(const std::string& path, const std::string& name,
                                                            bool masked, int width, int height, double dpi,
                                                            bool& exhausted);
    // After frame was written to the view file at path: its pixels may be read back from there
    // instead of kept.
    static void bindToView(ABitmap& frame, const std::string& path, bool masked);
    // Whether frame's pixels are exactly those of the view file at path, unchanged.
    static bool isView(const ABitmap* frame, const std::string& path, bool masked);

    // Frees the pixels of frames that can read them back, beyond the frames' memory budget,
    // sparing `spared` (the frame shown).
    static void trimPixels(const AObList& frames, const ABitmap* spared);
};
