// The host's picture writers: PNG round trips through the reader, contact sheets, animated
// GIFs read back with giflib, and files that only ever appear complete.
#include "host/formats/AAnimatedGifWriter.h"
#include "host/formats/ABitmapContactSheetWriter.h"
#include "host/formats/ABitmapFileReader.h"
#include "host/formats/ABitmapPngWriter.h"

#include "host/model/ABitmap.h"
#include "host/model/ATransparentBitmap.h"

#include "pxrl/HTOBitmap.h"

#include "HostObjTestSupport.h"
#include "PictureSamples.h"

#include <gtest/gtest.h>

#include <gif_lib.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
using samples::pattern;
using samples::pixels;
namespace fs = std::filesystem;

// A bitmap holding pixels, grey for 8 bits.
std::unique_ptr<ABitmap> bitmapOf(int width, int height, int bits, const Bytes& pixels, double dpi = 72.0)
{
    // Builds a bitmap at the given size and resolution; 8 bits makes it grey, any other depth
    // colour, and both creating and writing the whole rectangle must return 1 or the test records
    // a failure.
    auto bitmap = std::make_unique<ABitmap>();
    EXPECT_EQ(
        bitmap->createBitmap(width, height, dpi, dpi, bits, 1, bits == 8 ? BI_GREY : BI_COLOR, 0, nullptr),
        1);
    EXPECT_EQ(bitmap->writeData(ARect(0, 0, width, height), pixels.data(), -1), 1);
    return bitmap;
}

// A 24-bit bitmap filled with one colour: width × height repeats of the same RGB triple, handed to
// bitmapOf.
std::unique_ptr<ABitmap> solid(int width, int height, uint8_t r, uint8_t g, uint8_t b)
{
    Bytes px;
    for (int i = 0; i < width * height; ++i)
        px.insert(px.end(), {r, g, b});
    return bitmapOf(width, height, 24, px);
}

std::unique_ptr<ABitmap> readBack(const std::string& path)
{
    // Reads the file back; on failure the reason is recorded and null is returned, so every caller
    // must check the result before using it.
    auto bitmap = readBitmapFile(path);
    EXPECT_TRUE(bitmap) << bitmap.reason();
    return bitmap ? std::move(*bitmap) : nullptr;
}

// Deleter for unique_ptr, so DGifCloseFile runs on every path out of a test, including after a
// failed expectation.
struct GifCloser {
    void operator()(GifFileType* gif) const { DGifCloseFile(gif, nullptr); }
};

std::unique_ptr<GifFileType, GifCloser> slurpGif(const std::string& path)
{
    int status = 0;
    // DGifOpenFileName reports its error through status, which is only meaningful when the handle
    // is null.
    std::unique_ptr<GifFileType, GifCloser> gif(DGifOpenFileName(path.c_str(), &status));
    EXPECT_TRUE(gif) << GifErrorString(status);
    if (gif) {
        // DGifSlurp decodes every frame into SavedImages; the handle is returned even if this
        // fails, so callers still check it.
        EXPECT_EQ(DGifSlurp(gif.get()), GIF_OK) << GifErrorString(gif->Error);
    }
    return gif;
}

// The colour of pixel (x, y) of a slurped frame.
GifColorType gifPixel(const GifFileType& gif, int frame, int x, int y)
{
    // A frame's own colour map wins over the global one; RasterBits holds one palette index per
    // pixel, row by row at the frame's width, so x and y are relative to the frame.
    const SavedImage& image = gif.SavedImages[frame];
    const ColorMapObject* map = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif.SColorMap;
    return map->Colors[image.RasterBits[size_t(y) * image.ImageDesc.Width + x]];
}

// Each test gets a fresh temporary folder, so listings only ever show what that test wrote.
class ABitmapFileWriterTest : public ::testing::Test {
protected:
    // The bitmap written as the PNG file name and read back.
    std::unique_ptr<ABitmap> roundTrip(const ABitmap& bitmap, const std::string& name)
    {
        // Writes the bitmap as a PNG into the folder and reads it straight back, so each
        // round-trip check also exercises the reader.
        const gxv::Status written = writePngFile(bitmap, dir.str(name));
        EXPECT_TRUE(written) << written.reason();
        return readBack(dir.str(name));
    }

    TempFolder dir;
};

}  // namespace

// --- PNG -------------------------------------------------------------------------------------

TEST_F(ABitmapFileWriterTest, PngRoundTripsPixelsResolutionAndMask)
{
    // 150 dpi, which whole pixels per metre can only approximate; the check below expects it back
    // exactly.
    auto colour = bitmapOf(13, 9, 24, pattern(13, 9, 3, 1), 150.0);
    auto back = roundTrip(*colour, "rgb.png");
    ASSERT_TRUE(back);
    // 150 dpi, not the 150.012 of whole pixels per metre.
    EXPECT_EQ(std::tuple(pixels(*back), back->getXDPI(), dynamic_cast<ATransparentBitmap*>(back.get())),
              std::tuple(pixels(*colour), 150.0, nullptr));

    // A colour bitmap with a separate 8-bit grey mask, which the writer has to store as alpha.
    ATransparentBitmap masked;
    ASSERT_EQ(masked.createBitmap(6, 4, 300, 300, 24, 1, BI_COLOR, 0, nullptr), 1);
    masked.writeData(ARect(0, 0, 6, 4), pattern(6, 4, 3, 2).data(), -1);
    auto mask = bitmapOf(6, 4, 8, pattern(6, 4, 1, 3), 300);
    // Captured before release, because setMaskBitmap takes ownership and mask is null afterwards.
    const Bytes maskPixels = pixels(*mask);
    masked.setMaskBitmap(mask.release());
    back = roundTrip(masked, "rgba.png");
    ASSERT_TRUE(back);
    EXPECT_EQ(std::tuple(pixels(*back), samples::maskOf(*back), back->getYDPI()),
              std::tuple(pixels(masked), maskPixels, 300.0));

    // A grey bitmap is stored grey and comes back spread to RGB.
    back = roundTrip(*bitmapOf(3, 2, 8, {0, 50, 100, 150, 200, 250}), "grey.png");
    // Grey values v come back as the triple (v, v, v).
    EXPECT_TRUE(back && pixels(*back) == samples::asRgb({0, 50, 100, 150, 200, 250}, 1));
    // Only the three written files: no temporary files are left behind.
    EXPECT_EQ(dir.listing(), (std::vector<std::string>{"grey.png", "rgb.png", "rgba.png"}));
}

TEST_F(ABitmapFileWriterTest, FailedWritesLeaveNoFileAndKeepTheOldOne)
{
    auto bitmap = solid(4, 4, 10, 20, 30);
    // The folder does not exist, so the write must fail, and its reason names the path.
    const std::string nowhere = dir.str("no/such/folder/x.png");
    const gxv::Status lost = writePngFile(*bitmap, nowhere);
    EXPECT_NE(lost.reason().find(nowhere), std::string::npos) << lost.reason();

    // A bitmap without pixels is refused before anything is written over the old file.
    dir.write("old.png", "old");
    // Never created, so it has no pixels.
    ABitmap empty;
    const gxv::Status refused = writePngFile(empty, dir.str("old.png"));
    // The reason is non-empty and the old file still holds its three bytes.
    EXPECT_EQ(std::pair(refused.reason().empty(), dir.read("old.png")), std::pair(false, std::string("old")));

    // A successful write replaces it whole and leaves nothing beside it.
    roundTrip(*bitmap, "old.png");
    // After the replacement only old.png remains in the folder.
    EXPECT_EQ(dir.listing(), std::vector<std::string>{"old.png"});
}

// --- Contact sheet ---------------------------------------------------------------------------

TEST_F(ABitmapFileWriterTest, ContactSheetLaysThumbnailsInAGridWithNumbers)
{
    // Five pictures: three columns, two rows; each 40 x 20 picture shrinks to 16 x 8.
    std::vector<std::unique_ptr<ABitmap>> owned;
    // Raw pointers for the writer; owned keeps the bitmaps alive for the whole test.
    std::vector<const ABitmap*> bitmaps;
    for (Bytes c : {Bytes{255, 0, 0}, Bytes{0, 255, 0}, Bytes{0, 0, 255}, Bytes{0, 0, 0}, Bytes{200, 200, 0}})
        bitmaps.push_back(owned.emplace_back(solid(40, 20, c[0], c[1], c[2])).get());

    AContactSheetOptions options;
    options.thumbnailSize = 16;
    options.gap = 4;
    int width = 0, height = 0;
    // Computes the sheet's size for five pictures without building it, so it can be compared with
    // the sheet that make() builds.
    ABitmapContactSheetWriter::sheetSize(5, options, width, height);
    auto made = ABitmapContactSheetWriter::make(bitmaps, options);
    ASSERT_TRUE(made) << made.reason();
    const std::unique_ptr<ABitmap>& sheet = *made;
    // Width is three columns of 16 plus four gaps of 4: 48 + 16 = 64.
    EXPECT_EQ(std::tuple(sheet->getWidth(), sheet->getHeight(), width),
              std::tuple(3 * 16 + 4 * 4, height, 64));
    // Two rows of 16 with three gaps would be 44; anything taller leaves space below each
    // thumbnail for its number.
    EXPECT_GT(height, 2 * 16 + 3 * 4);  // room for the numbers

    const HTOBitmap& raster = *sheet->getFinalHTOBmp();
    auto at = [&](int x, int y) {
        // The final raster is 3 bytes per pixel, so column x starts at byte 3x of the row.
        const uint8_t* p = raster.row(y) + size_t(x) * 3;
        return Bytes{p[0], p[1], p[2]};
    };
    // The height left after three gaps, split between the two rows.
    const int cellHeight = (height - 3 * 4) / 2;
    // Centre of each thumbnail holds its picture's colour; the gaps hold the background.
    EXPECT_EQ(at(4 + 8, 4 + 8), (Bytes{255, 0, 0}));
    // The third column starts at 4 + 16 + 4 + 16 + 4 = 44, so this is the blue third picture.
    EXPECT_EQ(at(4 + 40 + 8, 4 + 8), (Bytes{0, 0, 255}));
    // Second row, first column: the black fourth picture.
    EXPECT_EQ(at(4 + 8, 4 + cellHeight + 4 + 8), (Bytes{0, 0, 0}));
    // Second row, third column is the sixth slot; with five pictures it stays background white.
    EXPECT_EQ(at(4 + 40 + 8, 4 + cellHeight + 4 + 8), (Bytes{255, 255, 255}));  // no sixth
    // 40 × 20 fits 16 wide as 16 × 8, centred vertically in the 16-pixel square, so row 5 of the
    // cell lies above the picture.
    EXPECT_EQ(at(4 + 8, 4 + 1), (Bytes{255, 255, 255}));  // above the letterboxed thumbnail
    // Some ink in the number band of the first cell, none in that of the empty sixth.
    auto inkIn = [&](int left, int top) {
        // Counts non-white pixels from just below the 16-pixel thumbnail square to the bottom of
        // the cell, across the cell's 16 columns.
        int ink = 0;
        for (int y = top + 16; y < top + cellHeight; ++y)
            for (int x = left; x < left + 16; ++x)
                ink += at(x, y) != Bytes{255, 255, 255};
        return ink;
    };
    EXPECT_GT(inkIn(4, 4), 0);
    EXPECT_EQ(inkIn(4 + 40, 4 + cellHeight + 4), 0);

    const gxv::Status written = ABitmapContactSheetWriter::write(bitmaps, dir.str("sheet.png"), options);
    ASSERT_TRUE(written) << written.reason();
    auto back = readBack(dir.str("sheet.png"));
    // The written file reads back pixel for pixel as the sheet that make() built.
    EXPECT_TRUE(back && pixels(*back) == pixels(*sheet));

    // An empty list is refused, and no file is created.
    EXPECT_FALSE(ABitmapContactSheetWriter::write({}, dir.str("none.png"), options));
    EXPECT_FALSE(fs::exists(dir.str("none.png")));
}

// --- Animated GIF ----------------------------------------------------------------------------

TEST_F(ABitmapFileWriterTest, AnimatedGifHoldsEveryFrameWithItsDelayAndLoops)
{
    auto red = solid(20, 10, 255, 0, 0);
    auto green = solid(20, 10, 0, 255, 0);
    // Half the size of the others; the check below expects it stretched to fill 20 × 10.
    auto small = solid(10, 5, 10, 20, 30);  // resized to the animation's size
    AAnimatedGifOptions options;
    // Read back below as the control block's DelayTime, which giflib gives in hundredths of a
    // second.
    options.delay = 25;
    const gxv::Status written =
        AAnimatedGifWriter::write({red.get(), green.get(), small.get()}, dir.str("a.gif"), options);
    ASSERT_TRUE(written) << written.reason();
    // Only the finished file; no temporary file remains beside it.
    EXPECT_EQ(dir.listing(), std::vector<std::string>{"a.gif"});

    auto gif = slurpGif(dir.str("a.gif"));
    ASSERT_TRUE(gif);
    // The logical screen takes the first frame's size, and all three frames are present.
    ASSERT_EQ(std::tuple(gif->SWidth, gif->SHeight, gif->ImageCount), std::tuple(20, 10, 3));
    const uint8_t expected[3][3] = {{255, 0, 0}, {0, 255, 0}, {10, 20, 30}};
    for (int frame = 0; frame < 3; ++frame) {
        GraphicsControlBlock control{};
        // Fills control from the frame's graphics control block; it is zero-initialised in case
        // the block is absent.
        DGifSavedExtensionToGCB(gif.get(), frame, &control);
        // Right-hand column, top and bottom rows: the small frame must cover the whole area, not
        // just its own corner.
        const GifColorType top = gifPixel(*gif, frame, 19, 0), bottom = gifPixel(*gif, frame, 19, 9);
        const Bytes colour(expected[frame], expected[frame] + 3);
        EXPECT_EQ(std::tuple(gif->SavedImages[frame].ImageDesc.Width,
                             gif->SavedImages[frame].ImageDesc.Height, control.DelayTime,
                             Bytes{top.Red, top.Green, top.Blue},
                             Bytes{bottom.Red, bottom.Green, bottom.Blue}),
                  std::tuple(20, 10, 25, colour, colour))
            << "frame " << frame;
    }
    // The looping block comes with the first frame.
    const SavedImage& first = gif->SavedImages[0];
    EXPECT_TRUE(
        std::any_of(first.ExtensionBlocks, first.ExtensionBlocks + first.ExtensionBlockCount, [](auto& b) {
            // The looping block is an application extension whose 11-byte identifier is
            // NETSCAPE2.0.
            return b.Function == APPLICATION_EXT_FUNC_CODE && b.ByteCount == 11 &&
                   std::string(reinterpret_cast<char*>(b.Bytes), 11) == "NETSCAPE2.0";
        }));
}

namespace {

// Smooth two-way gradients, as a sky or a studio backdrop.
Bytes gradientPixels(int width, int height)
{
    // Red runs 0 to 255 across, green 60 to 210 down, and blue falls from 230 towards the bottom
    // right; width and height must both exceed 1.
    Bytes px;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            px.insert(px.end(), {uint8_t(x * 255 / (width - 1)), uint8_t(60 + y * 150 / (height - 1)),
                                 uint8_t(230 - (x + y) * 90 / (width + height))});
    return px;
}

// Like a photograph: soft shading, a skin-toned face with a soft rim, a dark hard-edged shape
// and grain.
Bytes photoPixels(int width, int height)
{
    Bytes px;
    uint32_t seed = 12345;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // A fixed-seed linear congruential step, so every run produces the same grain.
            seed = seed * 1664525u + 1013904223u;
            // The top 3 bits give 0..7, centred to grain between -3.5 and 3.5.
            const double grain = double(seed >> 29) - 3.5;
            const double shade = 0.5 + 0.25 * std::sin(x * 0.031 + y * 0.017) * std::cos(y * 0.023);
            // Distance from the face centre in units of 0.3 × height: face weight is 1 up to d =
            // 0.5, fading linearly to 0 at d = 1.5 for a soft rim.
            const double d = std::hypot(x - width * 0.6, y - height * 0.45) / (height * 0.3);
            const double face = std::clamp(1.5 - d, 0.0, 1.0);
            double rgb[3] = {90 + 120 * shade, 110 + 100 * shade, 160 + 60 * shade};
            const double skin[3] = {224 - 30 * d, 172 - 40 * d, 140 - 40 * d};
            for (int c = 0; c < 3; ++c) {
                rgb[c] = rgb[c] * (1 - face) + skin[c] * face + grain;
                // The lower left area below half height is forced near black regardless of the
                // face, giving hard edges.
                if (x < width / 5 && y > height / 2)
                    rgb[c] = 25 + c * 5 + grain;
            }
            for (double v : rgb)
                px.push_back(uint8_t(std::clamp(std::lround(v), 0L, 255L)));
        }
    return px;
}

// How far frame's colours stray from source's where an eye averages them: the differences of
// the channel means over 8 x 8 blocks (smaller at the right and bottom edges), as the 99th
// percentile of all blocks and of the blocks along the border alone.
std::pair<double, double> blockErrors(const GifFileType& gif, int frame, const Bytes& source, int width,
                                      int height)
{
    // Blocks that touch any edge go into border as well as all, so banding at the edges cannot
    // hide among the many interior blocks.
    std::vector<double> all, border;
    for (int by = 0; by < height; by += 8)
        for (int bx = 0; bx < width; bx += 8) {
            double sums[2][3] = {};
            // Part blocks at the right and bottom: at 203 × 150 the last column is 3 wide (bx =
            // 200) and the last row 6 high (by = 144).
            const int w = std::min(8, width - bx), h = std::min(8, height - by);
            for (int y = by; y < by + h; ++y)
                for (int x = bx; x < bx + w; ++x) {
                    const GifColorType c = gifPixel(gif, frame, x, y);
                    const uint8_t* s = &source[(size_t(y) * width + x) * 3];
                    const uint8_t back[3] = {c.Red, c.Green, c.Blue};
                    for (int k = 0; k < 3; ++k) {
                        sums[0][k] += s[k];
                        sums[1][k] += back[k];
                    }
                }
            for (int k = 0; k < 3; ++k) {
                // Difference of the means, not of single pixels, so dithering that averages out
                // over a block costs nothing.
                const double error = std::abs(sums[0][k] - sums[1][k]) / (w * h);
                all.push_back(error);
                if (bx == 0 || by == 0 || bx + 8 >= width || by + 8 >= height)
                    border.push_back(error);
            }
        }
    auto percentile99 = [](std::vector<double>& errors) {
        std::sort(errors.begin(), errors.end());
        // Index ceil(0.99n) − 1; for 320 × 240 there are 1200 blocks, n = 3600 errors, so the
        // 3564th smallest.
        return errors[size_t(std::ceil(double(errors.size()) * 0.99)) - 1];
    };
    return {percentile99(all), percentile99(border)};
}

}  // namespace

TEST_F(ABitmapFileWriterTest, AnimatedGifFramesKeepTheirTonesWithoutBands)
{
    const struct {
        int width, height;
    } sizes[] = {{320, 240}, {203, 150}};  // the second ends in part blocks
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
        const Bytes sources[] = {gradientPixels(size.width, size.height),
                                 photoPixels(size.width, size.height)};
        auto gradient = bitmapOf(size.width, size.height, 24, sources[0]);
        auto photo = bitmapOf(size.width, size.height, 24, sources[1]);
        const std::string path = dir.str("tones.gif");
        // Default options, so these checks cover the writer's default behaviour.
        const gxv::Status written = AAnimatedGifWriter::write({gradient.get(), photo.get()}, path, {});
        ASSERT_TRUE(written) << written.reason();
        auto gif = slurpGif(path);
        ASSERT_TRUE(gif);
        ASSERT_EQ(gif->ImageCount, 2);
        for (int frame = 0; frame < 2; ++frame) {
            const auto [p99, border] = blockErrors(*gif, frame, sources[frame], size.width, size.height);
            // Block means may differ by at most 2.5 levels per channel.
            EXPECT_LE(p99, 2.5) << "frame " << frame;
            EXPECT_LE(border, 2.5) << "frame " << frame << ", along the border";
        }
    }
}

TEST_F(ABitmapFileWriterTest, AnimatedGifKeepsFlatArtworkExactly)
{
    // 256 colours in tiles of 5 x 3, ragged at the right and bottom edges.
    const int width = 83, height = 49;
    Bytes px;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // 17 columns of tiles by 17 rows gives 289 tiles, and modulo 256 all 256 indices
            // appear; red equals the index, so there are exactly 256 distinct colours, one full
            // palette.
            const int tile = (y / 3 * 17 + x / 5) % 256;
            px.insert(px.end(), {uint8_t(tile), uint8_t(tile * 37), uint8_t(255 - tile / 2)});
        }
    auto art = bitmapOf(width, height, 24, px);
    // With exactly one palette's worth of colours, dithering has no error to spread, so both
    // settings must be exact.
    for (bool dither : {false, true}) {
        AAnimatedGifOptions options;
        options.dither = dither;
        const std::string path = dir.str("art.gif");
        const gxv::Status written = AAnimatedGifWriter::write({art.get()}, path, options);
        ASSERT_TRUE(written) << written.reason();
        auto gif = slurpGif(path);
        ASSERT_TRUE(gif);
        Bytes back;
        for (int i = 0; i < width * height; ++i) {
            const GifColorType c = gifPixel(*gif, 0, i % width, i / width);
            back.insert(back.end(), {c.Red, c.Green, c.Blue});
        }
        EXPECT_TRUE(back == px) << "dither " << dither;
    }
}

TEST_F(ABitmapFileWriterTest, UnfinishedOrEmptyAnimationsLeaveNoFile)
{
    {
        // Destroyed without close(), so the file must not be left behind.
        AAnimatedGifWriter gif;
        ASSERT_TRUE(gif.open(dir.str("abandoned.gif"), {}));
        auto frame = solid(8, 8, 1, 2, 3);
        ASSERT_TRUE(gif.addFrame(*frame));
    }  // never closed
    AAnimatedGifWriter empty;
    ASSERT_TRUE(empty.open(dir.str("empty.gif"), {}));
    // Opened but given no frames: close() fails and says so.
    const gxv::Status closed = empty.close();
    EXPECT_NE(closed.reason().find("no frames"), std::string::npos) << closed.reason();
    ABitmap noPixels;
    EXPECT_FALSE(AAnimatedGifWriter::write({&noPixels}, dir.str("bad.gif"), {}));
    // None of the three attempts left a file.
    EXPECT_TRUE(dir.listing().empty());
}
