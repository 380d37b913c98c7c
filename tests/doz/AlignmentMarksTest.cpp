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
    explicit Print(bool rotate)
    {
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
    std::vector<std::vector<uint8_t>> read(const ProductionParams& params)
    {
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

using Rows = std::vector<std::vector<uint8_t>>;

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
        Print print(c.rotate);
        ProductionParams params;
        params.SetWidthInches(2.0f);
        params.SetDpi(300.0f);
        params.SetLpi(c.lpi);
        params.SetDoRotate(c.rotate);
        const Rows plain = print.read(params);
        params.SetMarks(c.place);
        params.SetMarksHeight(0.1f);
        const Rows marked = print.read(params);
        int w = 0, h = 0;
        std::string why;
        ASSERT_EQ(
            ProductionJob::ComputeFinalImageSize(params, c.rotate ? 40 : 60, c.rotate ? 60 : 40, w, h, why),
            0);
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
