// The interlacer checked pixel by pixel on views of solid, distinct colours: every print
// column (or row, when rotated) must show the right view under the right lens, at integer
// and fractional pitches, flipped or not; the TIFF reads back with its size and DPI; bad
// settings and cancels leave no file and the package untouched. The lens-alignment bars'
// dark bands start where the lenses start (k x DPI / LPI), beside the image when the lenses
// run horizontally, outside an image left exactly as it prints without them.
#include "doz/DozTestSupport.h"

#include <limits>

using namespace doztest;
using vx_doz::MarkPlace;
using vx_doz::ProductionJob;
using vx_doz::ProductionParams;

namespace {

const auto colourOf = [](int view) -> std::array<uint8_t, 3> {
    return {uint8_t(20 + view * 23), uint8_t(240 - view * 17), uint8_t((view * 71) % 256)};
};

// Views each solid in its colour, except that with `columnCoded` the red byte holds the view
// column, so a test can see which column a print pixel came from.
struct SolidPrint : Print {
    SolidPrint(int views, int w, int h, bool columnCoded = false,
               vx_doz::ImageFormat format = vx_doz::kFormatRGB)
        : Print(views, w, h, format, [=](int v, int x, int, int c) {
              return c == 3 ? uint8_t(255) : columnCoded && c == 0 ? uint8_t(x) : colourOf(v)[size_t(c)];
          })
    {}
};

void expectColour(const uint8_t* pixel, int view, const std::string& where)
{
    auto c = colourOf(view);
    ASSERT_TRUE(pixel[0] == c[0] && pixel[1] == c[1] && pixel[2] == c[2])
        << where << " should show view " << view << " but has " << int(pixel[0]) << "," << int(pixel[1])
        << "," << int(pixel[2]);
}

// Rotated lenses run along the rows, so the views alternate by rows.
TEST(ProductionJob, EveryLineShowsTheRightViewAtIntegerAndFractionalPitches)
{
    struct Case {
        float width, dpi, lpi;
        int views;
        bool flip, rotate;
        vx_doz::PrintFilter filter;
    };
    using enum vx_doz::PrintFilter;
    for (Case c :
         {Case{2.0f, 400.0f, 50.0f, 4, false, false, Area},
          Case{2.0f, 400.0f, 50.0f, 4, true, false, Lanczos3},
          Case{3.0f, 600.0f, 60.12f, 7, false, false, Cubic},
          Case{1.5f, 720.0f, 40.37f, 5, true, false, Area}, Case{1.0f, 300.0f, 25.0f, 3, false, true, Area},
          Case{1.0f, 300.0f, 25.0f, 3, true, true, Area}}) {
        SCOPED_TRACE(std::to_string(c.lpi) + " LPI" + (c.flip ? ", flipped, " : ", ") +
                     (c.rotate ? "rotated, " : "") + std::string(nameOf(c.filter)));
        SolidPrint print(c.views, c.rotate ? 30 : 90, c.rotate ? 90 : 30, false,
                         c.flip ? vx_doz::kFormatRGBMask : vx_doz::kFormatRGB);
        ProductionParams params = paramsOf(c.width, c.dpi, c.lpi, c.rotate, c.flip);
        params.SetFilter(c.filter);
        ASSERT_EQ(print.init(params), 0) << print.job.GetLastErrorText();
        const int width = int(std::lround(double(c.width) * c.dpi));
        const int height = c.rotate ? 3 * width : int(std::lround(width / 3.0));  // keeps the aspect
        ASSERT_EQ(std::pair(print.job.GetFinalImageWidth(), print.job.GetFinalImageHeight()),
                  std::pair(width, height));
        const Rows rows = print.rows();
        const int across = c.rotate ? height : width, along = c.rotate ? width : height;
        for (int q : {0, along / 2, along - 1})
            for (int p = 0; p < across; ++p)
                expectColour(&rows[size_t(c.rotate ? p : q)][size_t(c.rotate ? q : p) * 3],
                             expectedView(p, c.dpi, double(c.lpi), c.views, c.flip),
                             "line " + std::to_string(p) + " at " + std::to_string(q));
    }
}

// Plain and compressed prints alike, each written strip by strip by other threads.
TEST(ProductionJob, WritesATiffThatMatchesTheRowsWithItsDpi)
{
    using vx_doz::PrintCompression;
    const std::pair<PrintCompression, uint16_t> schemes[] = {
        {PrintCompression::None, COMPRESSION_NONE},
        {PrintCompression::Lzw, COMPRESSION_LZW},
        {PrintCompression::Deflate, COMPRESSION_ADOBE_DEFLATE}};
    for (auto [compression, tag] : schemes) {
        SCOPED_TRACE(std::string(vx_doz::kPrintCompressionNames[int(compression)]));
        SolidPrint print(5, 64, 48, true);
        ProductionParams params = paramsOf(2.0f, 300.0f, 60.12f);
        params.SetCompression(compression);
        std::string path = (print.folder.path() / "print.tif").string();
        params.SetFinalImageFullName(path);
        print.job.SetProductionParams(&params);
        ASSERT_EQ(print.job.WriteFinalImageToFile(), 0) << print.job.GetLastErrorText();
        ASSERT_EQ(print.job.InitJob(false), 0);
        const TiffFile tiff = readTiff(path);
        EXPECT_EQ(std::tuple(tiff.width, tiff.height, tiff.xres, tiff.yres, tiff.unit, tiff.compression),
                  std::tuple(600, 450, 300.0f, 300.0f, uint16_t(RESUNIT_INCH), tag));
        EXPECT_TRUE(tiff.rows == print.rows()) << "the file differs from the rows served";
    }
}

TEST(ProductionJob, BadSettingsAndCancelsLeaveNoFileAndThePackageUnchanged)
{
    SolidPrint print(3, 20, 20);
    const fs::path vxv = print.folder.path() / "p" / "p.vxv";
    const std::string manifestBefore = readText(vxv);
    const fs::path out = print.folder.path() / "out" / "print.tif";
    fs::create_directory(out.parent_path());

    auto attempt = [&](ProductionParams params, const std::string& reason, const fs::path& to) {
        params.SetFinalImageFullName(to.string());
        print.job.SetProductionParams(params);
        EXPECT_NE(print.job.WriteFinalImageToFile(), 0);
        EXPECT_NE(print.job.GetLastErrorText().find(reason), std::string::npos)
            << "wanted \"" << reason << "\" in: " << print.job.GetLastErrorText();
        EXPECT_TRUE(fs::is_empty(out.parent_path())) << print.job.GetLastErrorText();
    };
    for (float bad :
         {0.0f, -2.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        attempt(paramsOf(bad, 300, 50), "print width", out);
        attempt(paramsOf(2, bad, 50), "printer resolution", out);
        attempt(paramsOf(2, 300, bad), "lens pitch", out);
    }
    attempt(paramsOf(2, 300, 400), "finer than the printer resolution", out);
    attempt(paramsOf(2000, 1200, 50), "at most", out);
    attempt(paramsOf(2, 300, 50), "missing", print.folder.path() / "missing" / "print.tif");
    print.job.SetProgressHook([](int percent) { return percent < 40; });
    attempt(paramsOf(2, 300, 50), "cancelled", out);
    EXPECT_EQ(readText(vxv), manifestBefore);
}

TEST(ProductionJob, RowAccessRefusesWhatItCannotServe)
{
    SolidPrint print(2, 20, 20);
    ProductionJob job;
    std::vector<uint8_t> row(3000);
    EXPECT_NE(job.ReadScanline(0, row.data()), 0) << "not started";
    EXPECT_NE(job.InitJob(false), 0) << "no package";
    ASSERT_EQ(print.init(paramsOf(1, 300, 50)), 0);
    for (int y : {-1, 300})
        EXPECT_NE(print.job.ReadScanline(y, row.data()), 0) << y;
    EXPECT_NE(print.job.ReadScanline(0, nullptr), 0);
    print.job.EndJob();
    EXPECT_NE(print.job.ReadScanline(0, row.data()), 0);

    // A view that was never written cannot be interlaced.
    print.package.CreateImage(nullptr);
    EXPECT_NE(print.job.InitJob(false), 0);
    EXPECT_NE(print.job.GetLastErrorText().find("not been written"), std::string::npos);
}

// Checks one bar line (across the lenses): only black and white, each lens's dark band starting
// on the first pixel whose centre lies in the lens, its light band on the first past its middle.
void expectLensLines(const std::vector<uint8_t>& line, double pitch, const std::string& where)
{
    int lens = 0;
    for (size_t p = 0; p < line.size(); ++p) {
        ASSERT_TRUE(line[p] == 0 || line[p] == 255) << where << " pixel " << p << " is " << int(line[p]);
        if (p > 0 && line[p] == line[p - 1])
            continue;
        // A band starts here: dark at the lens's edge, light at its middle.
        const double edge = line[p] == 0 ? lens * pitch : (lens - 0.5) * pitch;
        ASSERT_GE(p + 0.5, edge) << where << ", lens " << lens;
        ASSERT_LT(p - 0.5, edge) << where << ", lens " << lens;
        lens += line[p] == 0;
    }
    EXPECT_EQ(lens, int(std::ceil((line.size() - 0.5) / pitch))) << where << ": one dark band a lens";
}

TEST(AlignmentMarks, BarsFollowTheLensPitchOutsideAnUnchangedImage)
{
    struct Case {
        float lpi;
        bool rotate;
        MarkPlace place;
        int before, after;
    };
    // 2 inches at 300 DPI, bars 0.1 inch (30 pixels) deep.
    for (Case c : {Case{30.0f, false, MarkPlace::Both, 30, 30}, Case{29.37f, false, MarkPlace::Before, 30, 0},
                   Case{41.13f, true, MarkPlace::Both, 30, 30}, Case{25.0f, true, MarkPlace::After, 0, 30}}) {
        SCOPED_TRACE(std::to_string(c.lpi) + " LPI" + (c.rotate ? ", rotated" : "") + ", " +
                     std::string(nameOf(c.place)));
        SolidPrint print(3, c.rotate ? 40 : 60, c.rotate ? 60 : 40);
        auto read = [&](const ProductionParams& p) {
            EXPECT_EQ(print.init(p), 0) << print.job.GetLastErrorText();
            return print.rows();
        };
        ProductionParams params = paramsOf(2.0f, 300.0f, c.lpi, c.rotate);
        const Rows plain = read(params);
        params.SetMarks(c.place);
        params.SetMarksHeight(0.1f);
        const Rows marked = read(params);
        const auto size =
            ProductionJob::ComputeFinalImageSize(params, c.rotate ? 40 : 60, c.rotate ? 60 : 40);
        ASSERT_TRUE(size) << size.reason();
        const int w = size->width, h = size->height;
        ASSERT_EQ(size_t(w * 3), marked[0].size());
        ASSERT_EQ(size_t(h), marked.size());

        // The grey byte at `across` the lenses and `deep` into the print along them.
        auto at = [&](const Rows& rows, int across, int deep) {
            return c.rotate ? rows[size_t(across)][size_t(deep) * 3 + 1]
                            : rows[size_t(deep)][size_t(across) * 3 + 1];
        };
        const int acrossPixels = c.rotate ? h : w, depth = c.rotate ? w : h;
        const int imageDepth = int(c.rotate ? plain[0].size() / 3 : plain.size());
        ASSERT_EQ(depth, imageDepth + c.before + c.after);
        for (int deep = 0; deep < depth; ++deep) {
            std::vector<uint8_t> line;
            for (int across = 0; across < acrossPixels; ++across)
                line.push_back(at(marked, across, deep));
            const int imageLine = deep - c.before;
            if (imageLine < 0 || imageLine >= imageDepth) {
                expectLensLines(line, 300.0 / c.lpi, "bar line " + std::to_string(deep));
                continue;
            }
            for (int across = 0; across < acrossPixels; ++across)
                ASSERT_EQ(line[size_t(across)], at(plain, across, imageLine)) << "image line " << imageLine;
        }
    }
}

}  // namespace
