// The interlaced print image as a row source. Each print row is made from a bounded
// window of every view: with vertical lenses, the few view rows that the vertical
// resampling filter needs (only the view columns under the lens centres are kept); with
// horizontal lenses, the one view row under the current lens, resampled horizontally.
// Rows may be read in any order; ascending order reads each view row once.
// Views with a mask contribute their colour blended over white, as their previews show them.
#pragma once

#include "doz/LensLayout.h"
#include "doz/ResampleWeights.h"
#include "doz/RowSource.h"

#include <string>
#include <vector>

namespace vx_doz {

class VxImage;

class InterlacedRows : public RowSource {
public:
  // `views` are all of one size and format, each holding pixels; the print is
  // `printWidth` x `printHeight` pixels at `dpi`, with `lpi` lenses an inch.
  InterlacedRows(std::vector<VxImage*> views, int printWidth, int printHeight, double dpi,
                 double lpi, bool rotate, bool flip);

  int width() const override { return printWidth_; }
  int height() const override { return printHeight_; }
  int bytesPerPixel() const override { return 3; }
  VxStatus readRow(int y, uint8_t* out) override;

  const std::string& lastError() const { return error_; }

private:
  VxStatus readAcrossLenses(int y, uint8_t* out);
  VxStatus readAlongLenses(int y, uint8_t* out);
  VxStatus cacheLensColumns(int view, int row);
  VxStatus readViewRow(int view, int row);

  std::vector<VxImage*> views_;
  int printWidth_;
  int printHeight_;
  int viewWidth_;
  int viewHeight_;
  int viewBytesPerPixel_;
  bool rotate_;
  LensLayout layout_;
  ResampleWeights weights_; // vertical without rotation, horizontal with it
  std::vector<uint8_t> viewRow_; // one full row of a view
  std::string error_;

  // Vertical lenses: for each print column, its entry in `lensPixels_` (view * lenses + lens);
  // per view, a direct-mapped window of rows holding only the lens-centre columns.
  std::vector<int> lensColumn_;
  std::vector<int> pixelEntry_;
  int windowRows_ = 0;
  std::vector<std::vector<int>> windowRowIndex_;
  std::vector<std::vector<uint8_t>> window_;
  std::vector<uint8_t> lensPixels_;
  std::vector<int32_t> sums_;

  // Horizontal lenses: the last print row made and the view row it came from.
  int lastView_ = -1;
  int lastSourceRow_ = -1;
  std::vector<uint8_t> lastPrintRow_;
};

} // namespace vx_doz
