// The streaming TIFF writer read back with libtiff: pixels, tags, rows converted to the file's
// samples on several threads at once, and the promise that an unfinished file never appears
// under the target name.
#include "doz/DozTestSupport.h"

#include "doz/base/RowSource.h"
#include "doz/tiff/TiffWriter.h"

#include <atomic>
#include <thread>

using vx_doz::TiffWriter;

namespace {

// Rows whose bytes depend on row, column and sample: a gradient, or noise, which fills
// LZW's table over and over and so passes through every code width.
class GradientRows : public vx_doz::RowSource {
public:
    GradientRows(int w, int h, int spp, bool noisy = false) : w_(w), h_(h), spp_(spp), noisy_(noisy) {}
    int width() const override { return w_; }
    int height() const override { return h_; }
    int bytesPerPixel() const override { return spp_; }
    gxv::Status read(int y, uint8_t* out) override
    {
        for (int i = 0; i < w_ * spp_; ++i)
            out[i] = noisy_ ? uint8_t((uint32_t(y * 7919 + i) * 2654435761u) >> 24) : uint8_t(y * 31 + i * 3);
        return {};
    }

private:
    int w_, h_, spp_;
    bool noisy_;
};

// Inverts red, green and blue, and adds their sum as a fourth sample.
void invert(const uint8_t* in, uint8_t* out, size_t pixels)
{
    for (size_t p = 0; p < pixels; ++p, in += 3, out += 4) {
        for (int c = 0; c < 3; ++c)
            out[c] = uint8_t(255 - in[c]);
        out[3] = uint8_t(in[0] + in[1] + in[2]);
    }
}

TEST(TiffWriter, WritesPixelsAndResolutionThatLibtiffReadsBack)
{
    using C = TiffWriter::Compression;
    const std::pair<C, uint16_t> schemes[] = {{C::None, COMPRESSION_NONE},
                                              {C::PackBits, COMPRESSION_PACKBITS},
                                              {C::Lzw, COMPRESSION_LZW},
                                              {C::Deflate, COMPRESSION_ADOBE_DEFLATE}};
    for (auto [compression, tag] : schemes) {
        // spp 0: noise of 3 samples, converted to 4 as strips are encoded, on several threads at
        // once; no converter (which may remember the rows it met) may ever serve two threads.
        for (int spp : {1, 3, 4, 0}) {
            SCOPED_TRACE(std::to_string(spp) + " samples, compression " + std::to_string(tag));
            const bool converted = spp == 0;
            const int w = converted ? 3001 : 700, h = converted ? 400 : 333, samples = converted ? 4 : spp;
            TempFolder folder;
            std::string path = (folder.path() / "out.tif").string();
            // Several strips, the last one short.
            GradientRows rows(w, h, converted ? 3 : spp, samples == 4);
            std::atomic<bool> shared{false};
            TiffWriter writer;
            if (converted)
                writer.setConversion(3, [&shared]() -> TiffWriter::RowConverter {
                    auto owner = std::make_shared<std::thread::id>();
                    return [owner, &shared](const uint8_t* in, uint8_t* out, size_t pixels) {
                        if (*owner == std::thread::id())
                            *owner = std::this_thread::get_id();
                        shared = shared || *owner != std::this_thread::get_id();
                        invert(in, out, pixels);
                    };
                });
            for (const gxv::Status& step : {writer.open(path, w, h, samples, 300.0, compression),
                                            writer.writeAll(rows), writer.finish()})
                ASSERT_TRUE(step) << step.reason();
            EXPECT_FALSE(shared) << "a converter served two threads";
            EXPECT_EQ(folder.entryCount(), 1u) << "no temporary file stays behind";

            const TiffFile tiff = readTiff(path);
            EXPECT_EQ(
                std::tuple(tiff.samples, tiff.compression, tiff.xres, tiff.yres, tiff.unit, tiff.extraSample),
                std::tuple(samples, tag, 300.0f, 300.0f, RESUNIT_INCH,
                           samples == 4 ? EXTRASAMPLE_UNASSALPHA : 0));
            ASSERT_EQ(tiff.height, h);
            std::vector<uint8_t> in(size_t(w * 4)), want(size_t(w * samples));
            for (int y = 0; y < h; ++y) {
                ASSERT_TRUE(rows.read(y, converted ? in.data() : want.data()));
                if (converted)
                    invert(in.data(), want.data(), size_t(w));
                ASSERT_EQ(tiff.rows[size_t(y)], want) << "row " << y;
            }
        }
    }
}

TEST(TiffWriter, UnfinishedFilesNeverAppear)
{
    TempFolder folder;
    std::string path = (folder.path() / "out.tif").string();
    std::vector<uint8_t> row(30, 7);
    {
        TiffWriter writer;
        ASSERT_TRUE(writer.open(path, 10, 5, 3));
        ASSERT_TRUE(writer.writeRow(row.data()));
        EXPECT_NE(writer.finish().reason().find("1 of 5"), std::string::npos) << "rows are missing";
    }
    {
        TiffWriter writer;  // destroyed without finish
        ASSERT_TRUE(writer.open(path, 10, 5, 3));
        ASSERT_TRUE(writer.writeRow(row.data()));
    }
    {
        // A cancel stays a cancel, for the caller to tell the user it was not written.
        TiffWriter writer;
        GradientRows rows(10, 5, 3, false);
        ASSERT_TRUE(writer.open(path, 10, 5, 3));
        EXPECT_TRUE(writer.writeAll(rows, [](int done, int) { return done < 2; }).isCancelled());
        EXPECT_TRUE(writer.finish().isCancelled());
    }
    EXPECT_EQ(folder.entryCount(), 0u);

    // An existing file keeps its content until a replacement is complete.
    writeText(folder.path() / "out.tif", "old");
    TiffWriter writer;
    ASSERT_TRUE(writer.open(path, 10, 5, 3));
    writer.abandon();
    EXPECT_EQ(readText(folder.path() / "out.tif"), "old");
}

TEST(TiffWriter, RefusesWhatItCannotWrite)
{
    TempFolder folder;
    TiffWriter writer;
    std::string missing = (folder.path() / "no such folder" / "out.tif").string();
    EXPECT_NE(writer.open(missing, 10, 10, 3).reason().find(missing), std::string::npos);
    EXPECT_FALSE(writer.open((folder.path() / "a.tif").string(), 0, 10, 3));
    EXPECT_FALSE(writer.open((folder.path() / "a.tif").string(), 10, 10, 2));
    EXPECT_FALSE(writer.writeRow(std::vector<uint8_t>(30).data())) << "nothing is open";
    EXPECT_EQ(folder.entryCount(), 0u);

    EXPECT_FALSE(TiffWriter::needsBigTiff(12000, 9000, 3));
    EXPECT_TRUE(TiffWriter::needsBigTiff(48000, 36000, 3));
}

}  // namespace
