// Pitch test prints read back with libtiff: line positions against the lens pitch across the
// whole width, the strip layout and labels, the file's tags, and refusals that leave no file.
#include "doz/pitchtest/PitchTestFont.h"
#include "doz/pitchtest/PitchTestJob.h"
#include "doz/pitchtest/PitchTestRows.h"

#include "doz/DozTestSupport.h"

#include <limits>

namespace fs = std::filesystem;
using vx_doz::PitchTestFont;
using vx_doz::PitchTestJob;
using vx_doz::PitchTestRows;

namespace {

struct Settings {
    float dpi = 300.0f;
    float firstLpi = 14.95f;
    float increment = 0.01f;
    int strips = 3;
    float widthInches = 48.0f;
    float heightInches = 0.25f;
    bool midLinesOnly = false;
    bool rle = false;
};

struct Image : TiffFile {
    bool isDark(int x, int y) const { return rows[size_t(y)][size_t(x) * 3] < 128; }
    bool isWhiteRow(int y) const
    {
        return std::ranges::all_of(rows[size_t(y)], [](uint8_t v) { return v == 255; });
    }
};

struct Run {
    int begin;
    int end;  // one past the last dark pixel
};

std::vector<Run> darkRuns(const Image& image, int y)
{
    std::vector<Run> runs;
    for (int x = 0; x < image.width; ++x) {
        if (!image.isDark(x, y))
            continue;
        int end = x;
        while (end < image.width && image.isDark(end, y))
            ++end;
        runs.push_back({x, end});
        x = end;
    }
    return runs;
}

class PitchTestJobTest : public ::testing::Test {
protected:
    int write(const Settings& s, PitchTestJob::ProgressFn progress = {})
    {
        job_.SetOutputFileName(path_);
        job_.SetPrinterDpi(s.dpi);
        job_.SetFirstLPIValue(s.firstLpi);
        job_.SetIncrementValueOfLPI(s.increment);
        job_.SetNumberOfTestStrips(s.strips);
        job_.SetStripWidth(s.widthInches);
        job_.SetStripHeight(s.heightInches);
        job_.SetProduceOnlyMidLines(s.midLinesOnly);
        job_.SetBitmapRLECompress(s.rle);
        job_.SetProgress(std::move(progress));
        return job_.WritePitchTestToFile();
    }

    Image read() const { return Image{readTiff(path_)}; }

    // Rows of one strip and of the gap after it, as the print is laid out at this DPI.
    static int stripRows(const Settings& s) { return int(std::lround(s.heightInches * s.dpi)); }
    static int period(const Settings& s) { return stripRows(s) + PitchTestRows::gapRowsFor(s.dpi); }

    TempFolder folder_;
    fs::path dir_ = folder_.path();
    std::string path_ = (dir_ / "pitch.tif").string();
    PitchTestJob job_;
};

// The lines of strip `strip` (LPI `lpi`), checked in its bottom row against positions
// computed from the lens index: a drifting pitch fails somewhere along a wide strip.
void expectLinesAtPitch(const Image& image, const Settings& s, int strip, double lpi)
{
    SCOPED_TRACE("strip " + std::to_string(strip) + " at " + std::to_string(lpi) + " LPI");
    const double pitch = s.dpi / lpi;
    const int rows = int(std::lround(s.heightInches * s.dpi));
    const std::vector<Run> runs =
        darkRuns(image, strip * (rows + PitchTestRows::gapRowsFor(s.dpi)) + rows - 1);
    ASSERT_NEAR(double(runs.size()), std::ceil(image.width / pitch), 1.0);
    for (size_t k = 0; k < runs.size(); ++k) {
        const double lensEdge = double(k) * pitch;
        const double lensMiddle = lensEdge + pitch / 2;
        if (s.midLinesOnly) {
            const double centrePixel = (runs[k].begin + runs[k].end - 1) / 2.0;
            ASSERT_NEAR(centrePixel, lensMiddle, 1.0) << "line " << k;
            ASSERT_LE(runs[k].end - runs[k].begin, pitch / 4 + 1) << "line " << k;
            continue;
        }
        ASSERT_NEAR(runs[k].begin, lensEdge, 1.0) << "bar " << k;
        if (runs[k].end < image.width) {
            ASSERT_NEAR(runs[k].end, lensMiddle, 1.0) << "bar " << k;
        }
    }
    // The last line must sit near the right edge: a pitch that is slightly off shows here.
    EXPECT_GT(runs.back().begin, image.width - pitch - 1);
}

}  // namespace

TEST_F(PitchTestJobTest, LinesFollowEachStripsPitchAcrossTheWholeWidth)
{
    struct Case {
        float dpi, firstLpi, increment, widthInches;
        bool midLinesOnly;
    };
    const Case cases[] = {
        {300, 14.95f, 0.01f, 48, false},  // 14400 pixels wide, about 20.07 pixels a lens
        {600, 20, 1, 40, false},          // exactly 30 pixels a lens
        {600, 15.3f, 0.01f, 30, true},    // 39.2 pixels a lens, centre lines only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.firstLpi) + " LPI at " + std::to_string(c.dpi) + " DPI");
        const Settings s{.dpi = c.dpi,
                         .firstLpi = c.firstLpi,
                         .increment = c.increment,
                         .widthInches = c.widthInches,
                         .heightInches = 0.1f,
                         .midLinesOnly = c.midLinesOnly};
        ASSERT_EQ(write(s), 0) << job_.GetLastErrorText();
        const Image image = read();
        ASSERT_EQ(image.width, std::lround(c.widthInches * c.dpi));
        for (int i = 0; i < s.strips; ++i)  // each strip at its labelled, two-decimal LPI
            expectLinesAtPitch(image, s, i, std::round((c.firstLpi + i * c.increment) * 100) / 100);
    }
}

TEST_F(PitchTestJobTest, StripsAreLabelledAndSeparatedByBlankRows)
{
    Settings s;
    s.widthInches = 8.0f;
    ASSERT_EQ(write(s), 0) << job_.GetLastErrorText();
    Image image = read();
    const int gap = PitchTestRows::gapRowsFor(s.dpi);
    ASSERT_EQ(image.height, s.strips * stripRows(s) + (s.strips - 1) * gap);

    for (int i = 0; i < s.strips; ++i) {
        SCOPED_TRACE("strip " + std::to_string(i));
        const int top = i * period(s);
        for (int y = top + stripRows(s); y < top + period(s) && y < image.height; ++y)
            EXPECT_TRUE(image.isWhiteRow(y)) << "gap row " << y;
        EXPECT_TRUE(image.isWhiteRow(top)) << "the label band starts blank";

        // The label is the first inked block of the strip, above the lines: find its box and
        // compare it with the text drawn by the font at the label's scale.
        int textTop = top;
        while (textTop < top + stripRows(s) && image.isWhiteRow(textTop))
            ++textTop;
        int textLeft = 0;
        while (textLeft < image.width && !image.isDark(textLeft, textTop))
            ++textLeft;
        const std::string label = "14.9" + std::to_string(5 + i) + " LPI";
        // The first glyph is '1', whose top row inks only its third column; the scale is
        // whichever one makes the font's drawing match the print.
        bool matched = false;
        for (int sc = 1; sc <= 20 && !matched; ++sc) {
            const int left = textLeft - 2 * sc;  // column 2 of the first glyph
            bool same = true;
            const int textWidth = PitchTestFont::textWidth(label) * sc;
            std::vector<uint8_t> expected(size_t(image.width) * 3);
            for (int r = 0; r < PitchTestFont::kGlyphHeight * sc && same; ++r) {
                std::fill(expected.begin(), expected.end(), uint8_t(255));
                PitchTestFont::drawTextRow(label, sc, r, left, expected.data(), image.width);
                for (int x = std::max(0, left); x < left + textWidth && same; ++x)
                    same = (expected[size_t(x) * 3] < 128) == image.isDark(x, textTop + r);
            }
            matched = same;
        }
        EXPECT_TRUE(matched) << "no legible '" << label << "' label in the strip";
    }
}

// The pixels of a compressed file are the writer's to keep; here the setting must reach it.
TEST_F(PitchTestJobTest, FileCarriesDpiTagsAndOptionalPackBits)
{
    Settings s;
    s.widthInches = 6.0f;
    s.rle = true;
    ASSERT_EQ(write(s), 0) << job_.GetLastErrorText();
    const Image packed = read();
    EXPECT_EQ(std::tuple(packed.compression, packed.samples, packed.xres, packed.unit),
              std::tuple(COMPRESSION_PACKBITS, 3, 300.0f, RESUNIT_INCH));
}

TEST_F(PitchTestJobTest, BadSettingsAreRefusedWithAReasonAndNoFile)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::pair<const char*, Settings> cases[] = {
        {"negative DPI", {.dpi = -600}},
        {"infinite LPI", {.firstLpi = inf}},
        {"zero increment", {.increment = 0}},
        {"NaN width", {.widthInches = nan}},
        {"zero height", {.heightInches = 0}},
        {"strip too low for a label", {.heightInches = 0.01f}},
        {"LPI too fine for the DPI", {.firstLpi = 200}},
        {"absurdly wide", {.widthInches = 5000}},
        {"absurdly many strips", {.strips = 2000000000}},
        {"too many bytes", {.dpi = 2400, .strips = 60, .widthInches = 100}}};
    for (const auto& [what, s] : cases) {
        SCOPED_TRACE(what);
        EXPECT_NE(write(s), 0);
        EXPECT_FALSE(job_.GetLastErrorText().empty());
        EXPECT_TRUE(fs::is_empty(dir_)) << "a file was left behind";
    }
}

TEST_F(PitchTestJobTest, CancelLeavesAnEarlierPrintAsItWas)
{
    Settings s;
    s.widthInches = 4.0f;
    ASSERT_EQ(write(s), 0);

    const auto before = fs::file_size(path_);
    s.strips = 5;
    EXPECT_NE(write(s, [](int p) { return p < 50; }), 0);
    EXPECT_NE(job_.GetLastErrorText().find("cancelled"), std::string::npos) << job_.GetLastErrorText();
    EXPECT_EQ(fs::file_size(path_), before);
    EXPECT_EQ(folder_.entryCount(), 1u);
}
