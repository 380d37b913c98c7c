// The interlacer checked pixel by pixel on views of solid, distinct colours: every print
// column (or row, when rotated) must show the right view under the right lens, at integer
// and fractional pitches, flipped or not; the TIFF reads back with its size and DPI; bad
// settings and cancels leave no file and the package untouched.
#include "DozTestSupport.h"
#include "support/DiskFullScope.h"

#include "doz/ProductionJob.h"

#include <tiffio.h>

#include <cmath>
#include <cstdlib>
#include <limits>

using namespace doztest;
using vx_doz::ProductionJob;
using vx_doz::ProductionParams;
using vx_doz::ViewsPackage;

namespace {

std::array<uint8_t, 3> colourOf(int view) {
  return {uint8_t(20 + view * 23), uint8_t(240 - view * 17), uint8_t((view * 71) % 256)};
}

// `views` views of w x h; each solid in its colour, except that with `columnCoded` the red
// byte holds the view column, so a test can see which column a print pixel came from.
void makeSolidPackage(ViewsPackage& package, const TempFolder& folder, int views, int w, int h,
                      bool columnCoded = false,
                      vx_doz::ImageFormat format = vx_doz::kFormatRGB) {
  ASSERT_EQ(package.Create(folder.str(), "p", format), 0);
  ASSERT_EQ(package.SetSize(w, h), 0);
  int bpp = vx_doz::bytesPerPixel(format);
  for (int v = 0; v < views; ++v) {
    vx_doz::VxImage* image = package.CreateImage(nullptr);
    std::vector<uint8_t> row(size_t(w * bpp), 0x80);
    for (int x = 0; x < w; ++x) {
      auto c = colourOf(v);
      if (columnCoded)
        c[0] = uint8_t(x);
      std::copy(c.begin(), c.end(), row.begin() + x * bpp);
    }
    for (int y = 0; y < h; ++y)
      ASSERT_EQ(image->WriteScanline(row.data(), y), 0);
    ASSERT_EQ(image->Close(), 0);
  }
}

ProductionParams paramsOf(float widthInches, float dpi, float lpi, bool rotate = false,
                          bool flip = false) {
  ProductionParams p;
  p.SetWidthInches(widthInches);
  p.SetDpi(dpi);
  p.SetLpi(lpi);
  p.SetDoRotate(rotate);
  p.SetDoHorizontalFlip(flip);
  return p;
}

// The view that print position p (across the lenses) must show, worked out from the lens
// edges k * DPI / LPI: the first view at the far edge of each lens unless flipped.
int expectedView(int p, double dpi, double lpi, int views, bool flip) {
  long double pitch = (long double)dpi / lpi;
  long double centre = p + 0.5L;
  long double lensStart = std::floor(centre / pitch) * pitch;
  int band = int((centre - lensStart) / (pitch / views));
  band = std::min(band, views - 1);
  return flip ? band : views - 1 - band;
}

std::vector<std::vector<uint8_t>> readAllRows(ProductionJob& job) {
  std::vector<std::vector<uint8_t>> rows;
  for (int y = 0; y < job.GetFinalImageHeight(); ++y) {
    rows.emplace_back(size_t(job.GetScanlineSize()));
    EXPECT_EQ(job.ReadScanline(y, rows.back().data()), 0) << job.GetLastErrorText();
  }
  return rows;
}

void expectColour(const uint8_t* pixel, int view, const std::string& where) {
  auto c = colourOf(view);
  ASSERT_TRUE(pixel[0] == c[0] && pixel[1] == c[1] && pixel[2] == c[2])
      << where << " should show view " << view << " but has " << int(pixel[0]) << ","
      << int(pixel[1]) << "," << int(pixel[2]);
}

TEST(ProductionJob, EveryColumnShowsTheRightViewAtIntegerAndFractionalPitches) {
  struct Case { float width, dpi, lpi; int views; bool flip; };
  for (Case c : {Case{2.0f, 400.0f, 50.0f, 4, false}, Case{2.0f, 400.0f, 50.0f, 4, true},
                 Case{3.0f, 600.0f, 60.12f, 7, false}, Case{1.5f, 720.0f, 40.37f, 5, true}}) {
    TempFolder folder;
    ViewsPackage package;
    makeSolidPackage(package, folder, c.views, 90, 30, false,
                     c.flip ? vx_doz::kFormatRGBMask : vx_doz::kFormatRGB);
    ProductionJob job;
    job.SetViewsPackage(&package);
    job.SetProductionParams(paramsOf(c.width, c.dpi, c.lpi, false, c.flip));
    ASSERT_EQ(job.InitJob(false), 0) << job.GetLastErrorText();
    int width = int(std::lround(double(c.width) * c.dpi));
    ASSERT_EQ(job.GetFinalImageWidth(), width);
    ASSERT_EQ(job.GetFinalImageHeight(), std::lround(width / 3.0)) << "keeps the 3:1 aspect";
    auto rows = readAllRows(job);
    for (int y : {0, job.GetFinalImageHeight() / 2, job.GetFinalImageHeight() - 1})
      for (int x = 0; x < width; ++x)
        expectColour(&rows[size_t(y)][size_t(x) * 3],
                     expectedView(x, c.dpi, double(c.lpi), c.views, c.flip),
                     "column " + std::to_string(x) + " row " + std::to_string(y) + " at " +
                         std::to_string(c.lpi) + " LPI");
  }
}

TEST(ProductionJob, FirstViewLiesAtTheRightEdgeOfEachLens) {
  TempFolder folder;
  ViewsPackage package;
  makeSolidPackage(package, folder, 4, 40, 10);
  ProductionJob job;
  job.SetViewsPackage(&package);
  job.SetProductionParams(paramsOf(1.0f, 400.0f, 50.0f)); // 8 pixels a lens, 2 a view
  ASSERT_EQ(job.InitJob(false), 0);
  std::vector<uint8_t> row(size_t(job.GetScanlineSize()));
  ASSERT_EQ(job.ReadScanline(5, row.data()), 0);
  int expected[] = {3, 3, 2, 2, 1, 1, 0, 0, 3, 3};
  for (int x = 0; x < 10; ++x)
    expectColour(&row[size_t(x) * 3], expected[x], "column " + std::to_string(x));
}

TEST(ProductionJob, EachLensSamplesTheViewColumnUnderIt) {
  TempFolder folder;
  ViewsPackage package;
  makeSolidPackage(package, folder, 3, 200, 20, /*columnCoded=*/true);
  ProductionJob job;
  job.SetViewsPackage(&package);
  job.SetProductionParams(paramsOf(2.0f, 300.0f, 37.5f)); // 600 print pixels, 8 a lens
  ASSERT_EQ(job.InitJob(false), 0);
  std::vector<uint8_t> row(size_t(job.GetScanlineSize()));
  ASSERT_EQ(job.ReadScanline(3, row.data()), 0);
  for (int x = 0; x < 600; ++x) {
    int lens = x / 8;
    int column = int(std::floor((lens + 0.5) * 8.0 * 200.0 / 600.0));
    ASSERT_EQ(row[size_t(x) * 3], column) << "column " << x << " under lens " << lens;
    ASSERT_EQ(row[size_t(x) * 3 + 1], colourOf(expectedView(x, 300, 37.5, 3, false))[1]);
  }
}

TEST(ProductionJob, RotatedLensesAlternateViewsByRows) {
  for (bool flip : {false, true}) {
    TempFolder folder;
    ViewsPackage package;
    makeSolidPackage(package, folder, 3, 30, 60);
    ProductionJob job;
    job.SetViewsPackage(&package);
    job.SetProductionParams(paramsOf(1.0f, 300.0f, 25.0f, /*rotate=*/true, flip));
    ASSERT_EQ(job.InitJob(false), 0);
    ASSERT_EQ(job.GetFinalImageWidth(), 300);
    ASSERT_EQ(job.GetFinalImageHeight(), 600);
    // Rows in reverse order: the row path serves any order.
    for (int y = 599; y >= 0; --y) {
      std::vector<uint8_t> row(size_t(job.GetScanlineSize()));
      ASSERT_EQ(job.ReadScanline(y, row.data()), 0);
      int view = expectedView(y, 300, 25, 3, flip);
      for (int x = 0; x < 300; x += 37)
        expectColour(&row[size_t(x) * 3], view, "row " + std::to_string(y));
    }
  }
}

TEST(ProductionJob, VerticalScalingFiltersInsteadOfRepeatingRows) {
  TempFolder folder;
  ViewsPackage package;
  ASSERT_EQ(package.Create(folder.str(), "p", vx_doz::kFormatRGB), 0);
  ASSERT_EQ(package.SetSize(10, 10), 0);
  vx_doz::VxImage* view = package.CreateImage(nullptr);
  for (int y = 0; y < 10; ++y) {
    std::vector<uint8_t> row(30, y < 5 ? 0 : 200);
    view->WriteScanline(row.data(), y);
  }
  ASSERT_EQ(view->Close(), 0);
  ProductionJob job;
  job.SetViewsPackage(&package);
  job.SetProductionParams(paramsOf(1.0f, 80.0f, 8.0f)); // 10 x 10 becomes 80 x 80
  ASSERT_EQ(job.InitJob(false), 0);
  auto rows = readAllRows(job);
  EXPECT_EQ(rows[0][0], 0);
  EXPECT_EQ(rows[79][0], 200);
  int between = 0;
  for (auto& row : rows)
    between += row[0] > 10 && row[0] < 190;
  EXPECT_GE(between, 4) << "a resampling filter blends across the edge";
}

TEST(ProductionJob, WritesATiffThatMatchesTheRowsWithItsDpi) {
  TempFolder folder;
  ViewsPackage package;
  makeSolidPackage(package, folder, 5, 64, 48);
  ProductionParams params = paramsOf(2.0f, 300.0f, 60.12f);
  std::string path = (folder.path() / "print.tif").string();
  params.SetFinalImageFullName(path);
  ProductionJob job;
  job.SetViewsPackage(&package);
  job.SetProductionParams(&params);
  std::vector<int> progress;
  job.SetProgressHook([&](int percent) { progress.push_back(percent); return true; });
  ASSERT_EQ(job.WriteFinalImageToFile(), 0) << job.GetLastErrorText();
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.back(), 100);
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));

  ASSERT_EQ(job.InitJob(false), 0);
  auto rows = readAllRows(job);
  TIFF* tif = TIFFOpen(path.c_str(), "r");
  ASSERT_NE(tif, nullptr);
  uint32_t w = 0, h = 0;
  uint16_t samples = 0, bits = 0, unit = 0;
  float xres = 0, yres = 0;
  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
  TIFFGetField(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
  TIFFGetField(tif, TIFFTAG_BITSPERSAMPLE, &bits);
  TIFFGetField(tif, TIFFTAG_XRESOLUTION, &xres);
  TIFFGetField(tif, TIFFTAG_YRESOLUTION, &yres);
  TIFFGetField(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
  EXPECT_EQ(w, 600u);
  EXPECT_EQ(h, 450u);
  EXPECT_EQ(samples, 3);
  EXPECT_EQ(bits, 8);
  EXPECT_EQ(xres, 300.0f);
  EXPECT_EQ(yres, 300.0f);
  EXPECT_EQ(unit, RESUNIT_INCH);
  std::vector<uint8_t> row(size_t(TIFFScanlineSize(tif)));
  for (uint32_t y = 0; y < h; ++y) {
    ASSERT_EQ(TIFFReadScanline(tif, row.data(), y), 1);
    ASSERT_EQ(row, rows[y]) << "row " << y;
  }
  TIFFClose(tif);
}

TEST(ProductionJob, BadSettingsAndCancelsLeaveNoFileAndThePackageUnchanged) {
  TempFolder folder;
  ViewsPackage package;
  makeSolidPackage(package, folder, 3, 20, 20);
  fs::path vxv = folder.path() / "p" / "p.vxv";
  std::string manifestBefore = readText(vxv);
  fs::path out = folder.path() / "out" / "print.tif";
  fs::create_directory(out.parent_path());

  auto attempt = [&](ProductionParams params, const std::string& reason) {
    params.SetFinalImageFullName(out.string());
    ProductionJob job;
    job.SetViewsPackage(&package);
    job.SetProductionParams(params);
    EXPECT_NE(job.WriteFinalImageToFile(), 0);
    EXPECT_NE(job.GetLastErrorText().find(reason), std::string::npos)
        << "wanted \"" << reason << "\" in: " << job.GetLastErrorText();
    EXPECT_TRUE(fs::is_empty(out.parent_path())) << job.GetLastErrorText();
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  for (float bad : {0.0f, -2.0f, nan, inf}) {
    attempt(paramsOf(bad, 300, 50), "print width");
    attempt(paramsOf(2, bad, 50), "printer resolution");
    attempt(paramsOf(2, 300, bad), "lens pitch");
  }
  attempt(paramsOf(2, 300, 400), "finer than the printer resolution");
  attempt(paramsOf(2000, 1200, 50), "at most");

  ProductionParams good = paramsOf(2, 300, 50);
  good.SetFinalImageFullName((folder.path() / "missing" / "print.tif").string());
  ProductionJob job;
  job.SetViewsPackage(&package);
  job.SetProductionParams(good);
  EXPECT_NE(job.WriteFinalImageToFile(), 0);
  EXPECT_NE(job.GetLastErrorText().find("missing"), std::string::npos) << job.GetLastErrorText();

  good.SetFinalImageFullName(out.string());
  job.SetProductionParams(good);
  job.SetProgressHook([](int percent) { return percent < 40; });
  EXPECT_NE(job.WriteFinalImageToFile(), 0);
  EXPECT_NE(job.GetLastErrorText().find("cancelled"), std::string::npos) << job.GetLastErrorText();
  EXPECT_TRUE(fs::is_empty(out.parent_path()));
  EXPECT_EQ(readText(vxv), manifestBefore);
}

// A disk that fills up in the middle of the print, made real with a file size limit in a child
// process: the job fails with a reason, leaves no partial TIFF, and an older print stays.
TEST(ProductionJobDeathTest, ADiskFullMidWriteFailsAndKeepsTheOlderPrint) {
  TempFolder folder;
  ViewsPackage package;
  makeSolidPackage(package, folder, 4, 60, 40);
  const fs::path out = folder.path() / "out" / "print.tif";
  fs::create_directory(out.parent_path());
  { std::ofstream(out, std::ios::binary) << "the print of yesterday"; }
  ProductionParams params = paramsOf(4.0f, 600.0f, 50.0f);  // 2400 x 1600, about 11 MB
  params.SetFinalImageFullName(out.string());

  auto printOnAFullDisk = [&] {
    DiskFullScope full(1 << 20);
    if (!full.active())
      std::_Exit(2);
    ProductionJob job;
    job.SetViewsPackage(&package);
    job.SetProductionParams(params);
    const bool failed = job.WriteFinalImageToFile() != 0 && !job.GetLastErrorText().empty();
    std::_Exit(failed ? 0 : 1);
  };
  EXPECT_EXIT(printOnAFullDisk(), ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(readText(out), "the print of yesterday");
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(out.parent_path()))
    names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"print.tif"}) << "a partial file is left";
}

TEST(ProductionJob, RowAccessRefusesWhatItCannotServe) {
  TempFolder folder;
  ViewsPackage package;
  makeSolidPackage(package, folder, 2, 20, 20);
  ProductionJob job;
  std::vector<uint8_t> row(3000);
  EXPECT_NE(job.ReadScanline(0, row.data()), 0) << "not started";
  EXPECT_NE(job.InitJob(false), 0) << "no package";
  job.SetViewsPackage(&package);
  job.SetProductionParams(paramsOf(1, 300, 50));
  ASSERT_EQ(job.InitJob(false), 0);
  EXPECT_NE(job.ReadScanline(-1, row.data()), 0);
  EXPECT_NE(job.ReadScanline(300, row.data()), 0);
  EXPECT_NE(job.ReadScanline(0, nullptr), 0);
  EXPECT_EQ(job.ReadScanline(299, row.data()), 0);
  job.EndJob();
  EXPECT_NE(job.ReadScanline(0, row.data()), 0);

  // A view that was never written cannot be interlaced.
  package.CreateImage(nullptr);
  EXPECT_NE(job.InitJob(false), 0);
  EXPECT_NE(job.GetLastErrorText().find("not been written"), std::string::npos);
}

} // namespace
