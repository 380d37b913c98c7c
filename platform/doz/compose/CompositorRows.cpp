/*
 * Builds each row of a flattened view from its layers. read clears the row to transparent white,
 * then hands each layer in the given order to paintLayer. paintLayer reads the one scanline of
 * that layer which crosses the row into the shared layerRow_ buffer and blends it in with
 * paintOver. The destructor closes every layer's view, so the views are done with once this object
 * is gone.
 */
#include "doz/compose/CompositorRows.h"

#include "doz/store/VxImage.h"

#include <algorithm>
#include <cstring>

namespace vx_doz {

namespace {

// Paints one pixel of colour `src` with coverage `alpha` over `dst` (R, G, B, mask), with
// unassociated colours as the views store them.
void paintOver(uint8_t* dst, const uint8_t* src, unsigned alpha)
{
    // Nothing is painted. This also avoids dividing by a zero total when the pixel below is still
    // uncovered (mask 0).
    if (alpha == 0)
        return;
    // An opaque pixel simply replaces what lies below, whatever that was.
    if (alpha == 255) {
        std::memcpy(dst, src, 3);
        dst[3] = 255;
        return;
    }
    // Example: over an uncovered pixel (mask 0), under is 0 and the colour comes out as src
    // exactly; alpha 128 then gives a mask of (32640 + 127) / 255 = 128. Over an opaque pixel,
    // alpha 128 gives total 65025 and a mask of 255.
    const unsigned under = dst[3] * (255 - alpha);  // below's share, scaled by 255
    const unsigned total = alpha * 255 + under;     // resulting mask, scaled by 255
    for (int c = 0; c < 3; ++c)
        dst[c] = uint8_t((src[c] * alpha * 255 + dst[c] * under + total / 2) / total);
    dst[3] = uint8_t((total + 127) / 255);
}

}  // namespace

CompositorRows::CompositorRows(int width, int height, std::vector<CompositorLayer> layers)
    : width_(width), height_(height), layers_(std::move(layers))
{}

CompositorRows::~CompositorRows()
{
    for (const CompositorLayer& layer : layers_)
        layer.view->Close();
}

gxv::Status CompositorRows::read(int y, uint8_t* out)
{
    if (y < 0 || y >= height_)
        return gxv::Status::failure("row " + std::to_string(y) + " is outside the canvas");
    // Mask 0 makes the first layer take its own colour here, since under is then 0; a pixel that
    // no layer reaches stays transparent white.
    for (int x = 0; x < width_; ++x) {
        uint8_t* px = out + size_t(x) * 4;
        px[0] = px[1] = px[2] = 255;
        px[3] = 0;
    }
    for (const CompositorLayer& layer : layers_)
        if (gxv::Status status = paintLayer(layer, y, out); !status)
            return status;
    return {};
}

gxv::Status CompositorRows::paintLayer(const CompositorLayer& layer, int y, uint8_t* out)
{
    VxImage& view = *layer.view;
    // layer.top may be negative or past the canvas, so this row of the canvas may fall outside the
    // view, which then adds nothing.
    const long row = long(y) - layer.top;
    if (row < 0 || row >= view.GetImageHeight())
        return {};
    // Clip the view's columns to the canvas; a negative left shift drops its leftmost pixels.
    const long x0 = std::max(0L, layer.left);
    const long x1 = std::min(long(width_), layer.left + view.GetImageWidth());
    if (x0 >= x1)
        return {};

    // Resized for each layer, as the layers' views may differ in width and format.
    layerRow_.resize(size_t(view.GetScanlineSize()));
    if (view.ReadScanline(layerRow_.data(), int(row)) != kVxOk)
        return gxv::Status::failure("cannot read row " + std::to_string(row) +
                                    " of a member view: " + view.GetLastErrorText());
    const int bpp = vx_doz::bytesPerPixel(view.GetImageFormat());
    // A 3-byte view has no mask and is painted as fully opaque.
    const bool masked = bpp == 4;
    for (long x = x0; x < x1; ++x) {
        const uint8_t* src = layerRow_.data() + size_t(x - layer.left) * size_t(bpp);
        paintOver(out + size_t(x) * 4, src, masked ? src[3] : 255);
    }
    return {};
}

}  // namespace vx_doz
