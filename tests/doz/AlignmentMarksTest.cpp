// The lens-alignment bars: their dark bands must start where the lenses start (k x DPI / LPI)
// at integer and fractional pitches, beside the image when the lenses run horizontally; they
// must lie outside an image left exactly as it prints without them, and count in the size.
#include "DozTestSupport.h"

#include "doz/ProductionJob.h"

#include <cmath>

using namespace doztest;
using vx_doz::MarkPlace;
using vx_doz::ProductionJob;
using vx_doz::ProductionParams;

namespace {

// A print of three solid mid-grey views, read whole.
struct Print {
  explicit Print(bool rotate) {
    EXPECT_EQ(package.Create(folder.str(), "p", vx_doz::kFormatRGB), 0);
    EXPECT_EQ(package.SetSize(rotate ? 40 : 60, rotate ? 60 : 40), 0);
    for (int v = 0; v < 3; ++v) {
      vx_doz::VxImage* image = package.CreateImage(nullptr);
      std::vector<uint8_t> row(size_t(image->GetScanlineSize()), uint8_t(100 + v * 10));
      for (int y = 0; y < image->GetImageHeight(); ++y)
        EXPECT_EQ(image->WriteScanline(row.data(), y), 0);
      EXPECT_EQ(image->Close(), 0);
    }
  }
  std::vector<std::vector<uint8_t>> read(const ProductionParams& params) {
    ProductionJob job;
    job.SetViewsPackage(&package);
    job.SetProductionParams(params);
    EXPECT_EQ(job.InitJob(false), 0) << job.GetLastErrorText();
    std::vector<std::vector<uint8_t>> rows(size_t(job.GetFinalImageHeight()),
                                           std::vector<uint8_t>(size_t(job.GetScanlineSize())));
    for (size_t y = 0; y < rows.size(); ++y)
      EXPECT_EQ(job.ReadScanline(int(y), rows[y].data()), 0);
    return rows;
  }
  TempFolder folder;
  vx_doz::ViewsPackage package;
};

// Checks one bar line (the samples of one bar row, or of one bar column when rotated): only
// black and white, each lens's dark band starting on the lens's first pixel centre.
void expectLensLines(const std::vector<uint8_t>& line, double pitch, const std::string& where) {
  int lens = 0;
  for (size_t p = 0; p < line.size(); ++p) {
    ASSERT_TRUE(line[p] == 0 || line[p] == 255) << where << " pixel " << p << " is " << int(line[p]);
    if (line[p] != 0 || (p > 0 && line[p - 1] == 0))
      continue;
    // A dark band starts here: at the first pixel whose centre lies in the next lens.
    const double edge = lens * pitch;
    ASSERT_GE(p + 0.5, edge) << where << ", lens " << lens;
    ASSERT_LT(p - 0.5, edge) << where << ", lens " << lens;
    ++lens;
  }
  EXPECT_EQ(lens, int(std::ceil(line.size() / pitch - 0.5 / pitch))) << where << ": one dark band a lens";
}

TEST(AlignmentMarks, BarsFollowTheLensPitchOutsideAnUnchangedImage) {
  struct Case { float lpi; bool rotate; MarkPlace place; int before, after; };
  // 2 inches at 300 DPI, bars 0.1 inch (30 pixels) deep.
  for (Case c : {Case{30.0f, false, MarkPlace::Both, 30, 30}, Case{29.37f, false, MarkPlace::Before, 30, 0},
                 Case{41.13f, true, MarkPlace::Both, 30, 30}, Case{25.0f, true, MarkPlace::After, 0, 30}}) {
    SCOPED_TRACE(std::to_string(c.lpi) + " LPI" + (c.rotate ? ", rotated" : "") + ", " +
                 std::string(nameOf(c.place)));
    Print print(c.rotate);
    ProductionParams params;
    params.SetWidthInches(2.0f);
    params.SetDpi(300.0f);
    params.SetLpi(c.lpi);
    params.SetDoRotate(c.rotate);
    const auto plain = print.read(params);
    params.SetMarks(c.place);
    params.SetMarksHeight(0.1f);
    const auto marked = print.read(params);

    const int imageW = int(plain[0].size() / 3), imageH = int(plain.size());
    const int markedW = int(marked[0].size() / 3), markedH = int(marked.size());
    int w = 0, h = 0;
    std::string why;
    ASSERT_EQ(ProductionJob::ComputeFinalImageSize(params, c.rotate ? 40 : 60, c.rotate ? 60 : 40, w, h, why), 0);
    EXPECT_EQ(w, markedW);
    EXPECT_EQ(h, markedH);
    const double pitch = 300.0 / c.lpi;
    if (!c.rotate) {
      ASSERT_EQ(markedW, imageW);
      ASSERT_EQ(markedH, imageH + c.before + c.after);
      for (int y = 0; y < imageH; ++y)
        ASSERT_EQ(marked[size_t(y + c.before)], plain[size_t(y)]) << "image row " << y;
      for (int y : {0, c.before - 1, markedH - c.after, markedH - 1}) {
        if (y >= 0 && y < markedH && (y < c.before || y >= c.before + imageH)) {
          std::vector<uint8_t> line;
          for (int x = 0; x < markedW; ++x)
            line.push_back(marked[size_t(y)][size_t(x) * 3 + 1]);
          expectLensLines(line, pitch, "bar row " + std::to_string(y));
        }
      }
      continue;
    }
    ASSERT_EQ(markedH, imageH);
    ASSERT_EQ(markedW, imageW + c.before + c.after);
    for (int y = 0; y < imageH; ++y)
      ASSERT_TRUE(std::equal(plain[size_t(y)].begin(), plain[size_t(y)].end(),
                             marked[size_t(y)].begin() + c.before * 3)) << "image row " << y;
    for (int x : {0, c.before - 1, markedW - c.after, markedW - 1}) {
      if (x >= 0 && x < markedW && (x < c.before || x >= c.before + imageW)) {
        std::vector<uint8_t> line;
        for (int y = 0; y < markedH; ++y)
          line.push_back(marked[size_t(y)][size_t(x) * 3 + 2]);
        expectLensLines(line, pitch, "bar column " + std::to_string(x));
      }
    }
  }
}

TEST(AlignmentMarks, BarsWithoutDepthAreRefused) {
  ProductionParams params;
  params.SetMarks(MarkPlace::Both);
  int w = 0, h = 0;
  std::string why;
  for (float bad : {0.0f, -1.0f, std::nanf("")}) {
    params.SetMarksHeight(bad);
    EXPECT_NE(ProductionJob::ComputeFinalImageSize(params, 100, 100, w, h, why), 0) << bad;
    EXPECT_NE(why.find("alignment marks"), std::string::npos) << why;
  }
  params.SetMarksHeight(5000.0f);
  EXPECT_NE(ProductionJob::ComputeFinalImageSize(params, 100, 100, w, h, why), 0);
  EXPECT_NE(why.find("at most"), std::string::npos) << why;
}

} // namespace
