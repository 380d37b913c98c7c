// Rows converted to the file's samples as strips are encoded, on several threads at once: every
// compression must give back exactly the converted rows, and no converter (which may remember
// the rows it met) may ever serve two threads.
#include "DozTestSupport.h"

#include "doz/RowSource.h"
#include "doz/TiffWriter.h"

#include <atomic>
#include <thread>

using vx_doz::TiffWriter;

namespace {

// 3-sample rows of noise over a width whose rows fill several strips.
class NoiseRows : public vx_doz::RowSource {
public:
    int width() const override { return 3001; }
    int height() const override { return 400; }
    int bytesPerPixel() const override { return 3; }
    vx_doz::VxStatus readRow(int y, uint8_t* out) override
    {
        for (int i = 0; i < width() * 3; ++i)
            out[i] = uint8_t((uint32_t(y * 7919 + i) * 2654435761u) >> 24);
        return 0;
    }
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

}  // namespace

TEST(TiffWriterConversion, EveryCompressionGivesBackTheConvertedRows)
{
    NoiseRows source;
    std::vector<uint8_t> in(size_t(source.width()) * 3), expected(size_t(source.width()) * 4);
    for (const auto compression : {TiffWriter::Compression::None, TiffWriter::Compression::PackBits,
                                   TiffWriter::Compression::Lzw, TiffWriter::Compression::Deflate}) {
        SCOPED_TRACE(int(compression));
        doztest::TempFolder folder;
        std::atomic<bool> shared{false};
        TiffWriter writer;
        writer.setConversion(3, [&shared]() -> TiffWriter::RowConverter {
            auto owner = std::make_shared<std::thread::id>();
            return [owner, &shared](const uint8_t* in, uint8_t* out, size_t pixels) {
                if (*owner == std::thread::id())
                    *owner = std::this_thread::get_id();
                shared = shared || *owner != std::this_thread::get_id();
                invert(in, out, pixels);
            };
        });
        const auto path = folder.path() / "converted.tif";
        ASSERT_EQ(writer.open(path, source.width(), source.height(), 4, 0.0, compression), 0);
        ASSERT_EQ(writer.writeAll(source), 0) << writer.lastError();
        ASSERT_EQ(writer.finish(), 0) << writer.lastError();
        EXPECT_FALSE(shared) << "a converter served two threads";
        const doztest::TiffFile tiff = doztest::readTiff(path);
        ASSERT_EQ(tiff.rows.size(), size_t(source.height()));
        for (int y = 0; y < source.height(); ++y) {
            source.readRow(y, in.data());
            invert(in.data(), expected.data(), size_t(source.width()));
            ASSERT_EQ(tiff.rows[size_t(y)], expected) << "row " << y;
        }
    }
}
