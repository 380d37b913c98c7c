// The interlacer checked pixel by pixel on views of solid, distinct colours: every print
// column (or row, when rotated) must show the right view under the right lens, at integer
// and fractional pitches, flipped or not; the TIFF reads back with its size and DPI; bad
// settings and cancels leave no file and the package untouched.
#include "DozTestSupport.h"

#include "doz/ProductionJob.h"

#include <cmath>
#include <limits>

using namespace doztest;
using vx_doz::ProductionJob;
using vx_doz::ProductionParams;
using vx_doz::ViewsPackage;

namespace {

// Gives each view its own colour, e.g. view 2 is 66, 206, 142; the green byte alone differs for
// views 0 to 14, and the tests use at most 7.
const auto colourOf = [](int view) -> std::array<uint8_t, 3> {
    return {uint8_t(20 + view * 23), uint8_t(240 - view * 17), uint8_t((view * 71) % 256)};
};

// A package of `views` views of w x h in a folder of its own, and a job on it. Each view is
// solid in its colour, except that with `columnCoded` the red byte holds the view column, so
// a test can see which column a print pixel came from.
struct Print {
    // Every row of a view is the same buffer, so a view is solid down each column. With
    // columnCoded, red holds uint8_t(x), which identifies a column only while the width stays
    // within 256.
    Print(int views, int w, int h, bool columnCoded = false, vx_doz::ImageFormat format = vx_doz::kFormatRGB)
    {
        // The job is bound to the package before the package exists, so later calls only need to
        // set the params and init.
        job.SetViewsPackage(&package);
        EXPECT_EQ(package.Create(folder.str(), "p", format), 0);
        EXPECT_EQ(package.SetSize(w, h), 0);
        const int bpp = vx_doz::bytesPerPixel(format);
        for (int v = 0; v < views; ++v) {
            vx_doz::VxImage* image = package.CreateImage(nullptr);
            // The 0xff fill matters for kFormatRGBMask: the copy below writes only the first three
            // bytes of each pixel, so the fourth (mask) byte stays opaque.
            std::vector<uint8_t> row(size_t(w * bpp), 0xff);  // a mask, if any, fully opaque
            for (int x = 0; x < w; ++x) {
                auto c = colourOf(v);
                if (columnCoded)
                    c[0] = uint8_t(x);
                std::copy(c.begin(), c.end(), row.begin() + x * bpp);
            }
            for (int y = 0; y < h; ++y)
                EXPECT_EQ(image->WriteScanline(row.data(), y), 0);
            EXPECT_EQ(image->Close(), 0);
        }
    }
    // Returns InitJob's status unchanged, 0 on success, so callers can assert on it and read
    // GetLastErrorText.
    int init(const ProductionParams& params)
    {
        job.SetProductionParams(params);
        return job.InitJob(false);
    }
    // A failed read is reported as a test failure, but the buffer is still returned, sized to the
    // job's scanline.
    std::vector<uint8_t> row(int y)
    {
        std::vector<uint8_t> bytes(size_t(job.GetScanlineSize()));
        EXPECT_EQ(job.ReadScanline(y, bytes.data()), 0) << job.GetLastErrorText();
        return bytes;
    }

    TempFolder folder;
    ViewsPackage package;
    ProductionJob job;
};

ProductionParams paramsOf(float widthInches, float dpi, float lpi, bool rotate = false, bool flip = false)
{
    ProductionParams p;
    p.SetWidthInches(widthInches);
    p.SetDpi(dpi);
    p.SetLpi(lpi);
    p.SetDoRotate(rotate);
    p.SetDoHorizontalFlip(flip);
    return p;
}

std::vector<std::vector<uint8_t>> readAllRows(Print& print)
{
    std::vector<std::vector<uint8_t>> rows;
    for (int y = 0; y < print.job.GetFinalImageHeight(); ++y)
        rows.push_back(print.row(y));
    return rows;
}

// An ASSERT inside a void helper returns only from this helper, so the calling loop keeps checking
// the other pixels.
void expectColour(const uint8_t* pixel, int view, const std::string& where)
{
    auto c = colourOf(view);
    ASSERT_TRUE(pixel[0] == c[0] && pixel[1] == c[1] && pixel[2] == c[2])
        << where << " should show view " << view << " but has " << int(pixel[0]) << "," << int(pixel[1])
        << "," << int(pixel[2]);
}

TEST(ProductionJob, EveryColumnShowsTheRightViewAtIntegerAndFractionalPitches)
{
    struct Case {
        float width, dpi, lpi;
        int views;
        bool flip;
        vx_doz::PrintFilter filter;
    };
    using enum vx_doz::PrintFilter;
    // These cases mix an integer pitch (400 / 50 = 8 print pixels per lens) with fractional ones
    // (600 / 60.12 is about 9.98). Each flipped case also uses masked views.
    for (Case c : {Case{2.0f, 400.0f, 50.0f, 4, false, Area}, Case{2.0f, 400.0f, 50.0f, 4, true, Lanczos3},
                   Case{3.0f, 600.0f, 60.12f, 7, false, Cubic}, Case{1.5f, 720.0f, 40.37f, 5, true, Area},
                   Case{0.5f, 300.0f, 13.7f, 3, false, Lanczos3}}) {
        SCOPED_TRACE(std::to_string(c.lpi) + " LPI" + (c.flip ? ", flipped, " : ", ") +
                     std::string(nameOf(c.filter)));
        // Views are 90 x 30, so the print keeps a 3:1 ratio; e.g. 2 inches at 400 dpi gives 800 x
        // 267.
        Print print(c.views, 90, 30, false, c.flip ? vx_doz::kFormatRGBMask : vx_doz::kFormatRGB);
        ProductionParams params = paramsOf(c.width, c.dpi, c.lpi, false, c.flip);
        params.SetFilter(c.filter);
        ASSERT_EQ(print.init(params), 0) << print.job.GetLastErrorText();
        int width = int(std::lround(double(c.width) * c.dpi));
        ASSERT_EQ(print.job.GetFinalImageWidth(), width);
        ASSERT_EQ(print.job.GetFinalImageHeight(), std::lround(width / 3.0)) << "keeps the 3:1 aspect";
        auto rows = readAllRows(print);
        // Checks every column of the top, middle and bottom rows against expectedView, the support
        // helper's view for each print column.
        for (int y : {0, print.job.GetFinalImageHeight() / 2, print.job.GetFinalImageHeight() - 1})
            for (int x = 0; x < width; ++x)
                expectColour(&rows[size_t(y)][size_t(x) * 3],
                             expectedView(x, c.dpi, double(c.lpi), c.views, c.flip),
                             "column " + std::to_string(x) + " row " + std::to_string(y));
    }
}

// With rotation the lenses run along rows, so the view changes with y. One inch at 300 dpi over 30
// x 60 views gives 300 x 600, at 12 rows per lens.
TEST(ProductionJob, RotatedLensesAlternateViewsByRows)
{
    for (bool flip : {false, true}) {
        Print print(3, 30, 60);
        ASSERT_EQ(print.init(paramsOf(1.0f, 300.0f, 25.0f, /*rotate=*/true, flip)), 0);
        ASSERT_EQ(print.job.GetFinalImageWidth(), 300);
        ASSERT_EQ(print.job.GetFinalImageHeight(), 600);
        // Rows in reverse order: the row path serves any order.
        for (int y = 599; y >= 0; --y) {
            const std::vector<uint8_t> row = print.row(y);
            int view = expectedView(y, 300, 25, 3, flip);
            // The whole row shows one view, so sampling every 37th column is enough.
            for (int x = 0; x < 300; x += 37)
                expectColour(&row[size_t(x) * 3], view,
                             "row " + std::to_string(y) + (flip ? " flipped" : ""));
        }
    }
}

// No views are made by Print; one 10 x 10 view is added by hand, black in rows 0 to 4 and level
// 200 below, 30 bytes per RGB row.
TEST(ProductionJob, VerticalScalingFiltersInsteadOfRepeatingRows)
{
    Print print(0, 10, 10);
    vx_doz::VxImage* view = print.package.CreateImage(nullptr);
    for (int y = 0; y < 10; ++y)
        view->WriteScanline(std::vector<uint8_t>(30, y < 5 ? 0 : 200).data(), y);
    ASSERT_EQ(view->Close(), 0);
    ASSERT_EQ(print.init(paramsOf(1.0f, 80.0f, 8.0f)), 0);  // 10 x 10 becomes 80 x 80
    auto rows = readAllRows(print);
    EXPECT_EQ(rows[0][0], 0);
    EXPECT_EQ(rows[79][0], 200);
    int between = 0;
    for (auto& row : rows)
        between += row[0] > 10 && row[0] < 190;
    // Only column 0 is checked; with 8 print rows per source row, plain repetition would leave no
    // level strictly between 10 and 190.
    EXPECT_GE(between, 4) << "a resampling filter blends across the edge";
}

// Plain and compressed prints alike, each written strip by strip by other threads.
TEST(ProductionJob, WritesATiffThatMatchesTheRowsWithItsDpi)
{
    using vx_doz::PrintCompression;
    // Each compression option is paired with the TIFF compression tag the file must carry.
    const std::pair<PrintCompression, uint16_t> schemes[] = {
        {PrintCompression::None, COMPRESSION_NONE},
        {PrintCompression::Lzw, COMPRESSION_LZW},
        {PrintCompression::Deflate, COMPRESSION_ADOBE_DEFLATE}};
    for (auto [compression, tag] : schemes) {
        SCOPED_TRACE(std::string(vx_doz::kPrintCompressionNames[int(compression)]));
        Print print(5, 64, 48, true);
        ProductionParams params = paramsOf(2.0f, 300.0f, 60.12f);
        params.SetCompression(compression);
        std::string path = (print.folder.path() / "print.tif").string();
        params.SetFinalImageFullName(path);
        print.job.SetProductionParams(&params);
        std::vector<int> progress;
        // The hook returns true to keep going; the test then requires the percentages to be
        // non-decreasing and to end at 100.
        print.job.SetProgressHook([&](int percent) {
            progress.push_back(percent);
            return true;
        });
        ASSERT_EQ(print.job.WriteFinalImageToFile(), 0) << print.job.GetLastErrorText();
        ASSERT_FALSE(progress.empty());
        EXPECT_EQ(progress.back(), 100);
        EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));

        // The job is initialised again so that its served rows can be compared with the file.
        ASSERT_EQ(print.job.InitJob(false), 0);
        const TiffFile tiff = readTiff(path);
        // 2 inches at 300 dpi gives 600 columns, and the 64 x 48 views give 600 * 48 / 64 = 450
        // rows.
        EXPECT_EQ(std::tuple(tiff.width, tiff.height, tiff.xres, tiff.yres, tiff.unit, tiff.compression),
                  std::tuple(600, 450, 300.0f, 300.0f, uint16_t(RESUNIT_INCH), tag));
        EXPECT_TRUE(tiff.rows == readAllRows(print)) << "the file differs from the rows served";
    }
}

// The manifest is read before any attempt and compared at the end, so no failing write may touch
// the package.
TEST(ProductionJob, BadSettingsAndCancelsLeaveNoFileAndThePackageUnchanged)
{
    Print print(3, 20, 20);
    const fs::path vxv = print.folder.path() / "p" / "p.vxv";
    const std::string manifestBefore = readText(vxv);
    const fs::path out = print.folder.path() / "out" / "print.tif";
    fs::create_directory(out.parent_path());

    // Each attempt must fail, name its reason in the error text, and leave the existing out folder
    // empty.
    auto attempt = [&](ProductionParams params, const std::string& reason, const fs::path& to) {
        params.SetFinalImageFullName(to.string());
        print.job.SetProductionParams(params);
        EXPECT_NE(print.job.WriteFinalImageToFile(), 0);
        EXPECT_NE(print.job.GetLastErrorText().find(reason), std::string::npos)
            << "wanted \"" << reason << "\" in: " << print.job.GetLastErrorText();
        EXPECT_TRUE(fs::is_empty(out.parent_path())) << print.job.GetLastErrorText();
    };
    // Zero, negative, NaN and infinity are each tried on width, resolution and pitch in turn, and
    // each message must name the field that was wrong.
    for (float bad :
         {0.0f, -2.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        attempt(paramsOf(bad, 300, 50), "print width", out);
        attempt(paramsOf(2, bad, 50), "printer resolution", out);
        attempt(paramsOf(2, 300, bad), "lens pitch", out);
    }
    // At 400 lpi on a 300 dpi printer, a lens would be narrower than one print pixel.
    attempt(paramsOf(2, 300, 400), "finer than the printer resolution", out);
    // 2000 inches at 1200 dpi would make a print 2,400,000 pixels wide.
    attempt(paramsOf(2000, 1200, 50), "at most", out);
    // The target folder does not exist; the out folder must still stay empty.
    attempt(paramsOf(2, 300, 50), "missing", print.folder.path() / "missing" / "print.tif");
    // Returning false once progress reaches 40 percent cancels the write part-way through.
    print.job.SetProgressHook([](int percent) { return percent < 40; });
    attempt(paramsOf(2, 300, 50), "cancelled", out);
    EXPECT_EQ(readText(vxv), manifestBefore);
}

TEST(ProductionJob, RowAccessRefusesWhatItCannotServe)
{
    // The local job has no package and has never been started, so its row read and its init must
    // both fail.
    Print print(2, 20, 20);
    ProductionJob job;
    std::vector<uint8_t> row(3000);
    EXPECT_NE(job.ReadScanline(0, row.data()), 0) << "not started";
    EXPECT_NE(job.InitJob(false), 0) << "no package";
    ASSERT_EQ(print.init(paramsOf(1, 300, 50)), 0);
    // 20 x 20 views at 1 inch and 300 dpi give 300 rows, so -1 and 300 lie just outside the valid
    // range 0 to 299.
    for (int y : {-1, 300})
        EXPECT_NE(print.job.ReadScanline(y, row.data()), 0) << y;
    EXPECT_NE(print.job.ReadScanline(0, nullptr), 0);
    // After EndJob the job no longer serves rows until it is initialised again.
    print.job.EndJob();
    EXPECT_NE(print.job.ReadScanline(0, row.data()), 0);

    // A view that was never written cannot be interlaced.
    print.package.CreateImage(nullptr);
    EXPECT_NE(print.job.InitJob(false), 0);
    EXPECT_NE(print.job.GetLastErrorText().find("not been written"), std::string::npos);
}

}  // namespace
