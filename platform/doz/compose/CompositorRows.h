// One view of a flattened composition, generated a row at a time: the canvas, transparent
// white at first, with each layer's view painted over it from back to front through the
// layer's mask. Each output row reads at most one row of every layer, so memory holds a
// row per layer whatever the size of the views.
#pragma once

#include "doz/base/RowSource.h"

#include <string>
#include <vector>

namespace vx_doz {

class VxImage;

// A member's view as it lands on the canvas of one output view: its top-left corner on the
// canvas (parallax shift included) and its size. The view must be readable; its format
// says whether it carries a mask.
struct CompositorLayer {
    VxImage* view = nullptr;
    long left = 0;
    long top = 0;
};

class CompositorRows : public RowSource {
public:
    // `layers` are in painting order, the farthest first.
    CompositorRows(int width, int height, std::vector<CompositorLayer> layers);
    ~CompositorRows() override;

    int width() const override { return width_; }
    int height() const override { return height_; }
    // Rows are R, G, B and the mask: 0 where no layer covers the canvas, 255 where an opaque
    // layer does.
    int bytesPerPixel() const override { return 4; }
    gxv::Status read(int y, uint8_t* out) override;

private:
    gxv::Status paintLayer(const CompositorLayer& layer, int y, uint8_t* out);

    int width_;
    int height_;
    std::vector<CompositorLayer> layers_;
    std::vector<uint8_t> layerRow_;
};

}  // namespace vx_doz
