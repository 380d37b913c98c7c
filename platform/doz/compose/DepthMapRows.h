// A depth map brought to the size of the picture it belongs to, a row at a time: resized
// bilinearly (a map is often made at another size than its picture, by a depth camera or an
// estimation tool) and, when asked, softened by a box of (2 r + 1) x (2 r + 1) pixels, which
// turns a sharp step of depth into a ramp so the views do not tear along it.
//
// Samples are 16-bit levels, 0 to 65535, in the machine's byte order, both from the source and
// out of read; an 8-bit map gives its value times 257. Rows are fastest in ascending order:
// memory then holds two source rows and 2 r + 2 resized rows, whatever the map's size.
#pragma once

#include "doz/base/RowSource.h"

#include <vector>

namespace vx_doz {

class DepthMapRows : public RowSource {
public:
    // The largest radius a map is smoothed by: the rows held grow with it.
    static constexpr int kMaxSmoothRadius = 200;

    // `map` gives 16-bit levels (2 bytes a pixel) and must stay alive while rows are read.
    DepthMapRows(RowSource& map, int width, int height, int smoothRadius);

    int width() const override { return width_; }
    int height() const override { return height_; }
    int bytesPerPixel() const override { return 2; }
    // A row the map could not give fails with the map's own reason.
    gxv::Status read(int y, uint8_t* out) override;

private:
    struct Tap {
        int first;
        uint32_t weight;  // of first + 1, in 1/65536ths
    };
    // Source row sy, read unless held; `keep` (a row index, or -1) is not the one dropped.
    gxv::Status sourceRow(int sy, int keep, const uint16_t*& row);
    gxv::Status resizedRow(int y, std::vector<uint16_t>& out);
    gxv::Status windowRow(int y, const std::vector<uint16_t>*& row);
    gxv::Status smoothedRow(int y, uint16_t* out);

    RowSource& map_;
    int width_;
    int height_;
    int radius_;
    std::vector<Tap> columns_;
    // Source rows held for the bilinear taps, by index (-1: none).
    int heldIndex_[2] = {-1, -1};
    std::vector<uint16_t> held_[2];
    // The resized rows of the smoothing window, ring by row index; and the column sums of the
    // window around row sumsRow_.
    std::vector<std::vector<uint16_t>> window_;
    std::vector<int> windowIndex_;
    std::vector<uint32_t> sums_;
    int sumsRow_ = -1;
    std::vector<uint16_t> line_;
};

}  // namespace vx_doz
