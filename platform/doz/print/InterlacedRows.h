// The interlaced print image as a row source. Each view is filtered to the lens grid on both
// axes with the print's filter: across the lenses, lens k averages (by the filter's weights)
// the part of the view that lies under it; along the lenses, the view is resampled to the
// print's length. Each print row is made from a bounded window of every view. With vertical
// lenses each view row is filtered across the lenses once, as it enters its view's window,
// and print rows blend the few window rows the vertical filter needs; with horizontal lenses
// the window holds whole view rows, a lens's row is blended from them and then resampled
// along the row. Rows may be read in any order; ascending order reads each view row once, and
// with vertical lenses has another thread read and filter view rows while print rows are made.
// Views with a mask contribute their colour blended over white, as their previews show them.
#pragma once

#include "doz/base/PrintOptions.h"
#include "doz/base/RowSource.h"
#include "doz/print/LensLayout.h"
#include "doz/print/ResampleWeights.h"

#include <memory>
#include <string>
#include <vector>

namespace vx_doz {

class RowsAhead;
class VxImage;

class InterlacedRows : public RowSource {
public:
    // `views` are all of one size and format, each holding pixels; the print is
    // `printWidth` x `printHeight` pixels at `dpi`, with `lpi` lenses an inch.
    InterlacedRows(std::vector<VxImage*> views, int printWidth, int printHeight, double dpi, double lpi,
                   bool rotate, bool flip, PrintFilter filter);
    ~InterlacedRows() override;

    int width() const override { return printWidth_; }
    int height() const override { return printHeight_; }
    int bytesPerPixel() const override { return 3; }
    gxv::Status read(int y, uint8_t* out) override;

private:
    // A direct-mapped window of one view's rows, each row as this source keeps it (filtered
    // across the lenses, or the view row's colour bytes). Row r lives in slot r % slots, so any
    // run of up to `slots` consecutive rows is held at once.
    struct Window {
        int slots = 0;
        size_t rowBytes = 0;
        std::vector<int> rowInSlot;
        std::vector<uint8_t> bytes;
        uint8_t* slotOf(int row) { return bytes.data() + size_t(row % slots) * rowBytes; }
    };

    gxv::Status readAcrossLenses(int y, uint8_t* out);
    gxv::Status readAlongLenses(int y, uint8_t* out);
    gxv::Status cacheRows(int view, int first, int count);
    gxv::Status windowRows(int first, int count);
    gxv::Status readViewRow(int view, int row, uint8_t* into);
    void keepViewRow(uint8_t* slot) const;
    void padTaps();
    // A view row (colour bytes first in each pixel) filtered to one pixel a lens.
    void filterAcross(const uint8_t* row, uint8_t* out) const;
    // The print row from `lensPixels_`.
    void writeRuns(uint8_t* out) const;
    void blend(int view, const ResampleWeights& weights, int d, uint8_t* out);

    std::vector<VxImage*> views_;
    int printWidth_;
    int printHeight_;
    int viewWidth_;
    int viewHeight_;
    int viewBytesPerPixel_;
    bool rotate_;
    LensLayout layout_;
    ResampleWeights across_;  // view to lenses
    ResampleWeights along_;   // view to print, along the lenses
    // `across_` with every lens given `taps_` weights: the byte where each lens's pixels start
    // in a view row, and the weights, `taps_` a lens.
    int taps_ = 0;
    std::vector<uint32_t> tapStart_;
    std::vector<int32_t> tapWeights_;
    std::vector<uint8_t> viewRow_;  // one full row of a view as read
    std::vector<Window> windows_;   // one a view
    std::vector<int32_t> sums_;

    // Vertical lenses read in ascending order: the lowest row still needed, the row and the
    // reason for failing of the thread that fills the windows (`ahead_`, last: it stops first).
    bool aheadTried_ = false;
    int aheadFrom_ = 0;
    std::vector<uint8_t> aheadRow_;
    gxv::Status aheadFailure_;

    // Vertical lenses: the print row as runs of columns that show one pixel of `lensPixels_`
    // (at byte `offset`, which is (view * lenses + lens) * 3), a lens's pixel of one view repeated.
    struct Run {
        uint32_t offset;
        int columns;
    };
    std::vector<Run> runs_;
    size_t fastRuns_ = 0;     // the runs written by whole eight-byte stores
    bool pairsOnly_ = false;  // each of those two columns wide
    std::vector<uint8_t> lensPixels_;

    // Horizontal lenses: the lens row last blended, and the print row made from it.
    int lastView_ = -1;
    int lastLens_ = -1;
    std::vector<uint8_t> lensRow_;
    std::vector<uint8_t> lastPrintRow_;
    std::unique_ptr<RowsAhead> ahead_;
};

}  // namespace vx_doz
