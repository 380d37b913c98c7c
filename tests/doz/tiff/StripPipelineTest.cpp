// The strip pipeline's threads: strips reach the writer in order and as filled (after the
// encoder), a failed write or encoding (a thrown one too) stops the caller and is told, and
// stopping mid-way (a cancelled print) ends every thread.
// Built a second time under ThreadSanitizer (GXV_TSAN_PIPELINE) with only its own sources.
#include "doz/tiff/StripCompression.h"
#include "doz/tiff/StripPipeline.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using vx_doz::StripPipeline;

namespace {

constexpr size_t kStripBytes = 4096;
constexpr uint32_t kFirst = 3;

// Strip `index` as the caller fills it: its bytes depend on the index, so a strip written twice,
// out of order or from a reused buffer shows.
std::vector<uint8_t> stripBytes(uint32_t index, size_t bytes)
{
    std::vector<uint8_t> out(bytes);
    for (size_t i = 0; i < bytes; ++i)
        out[i] = uint8_t(index * 131 + i * (index % 7 + 1));
    return out;
}

// Fills `count` strips (the last one short); returns how many the pipeline took.
uint32_t fill(StripPipeline& pipeline, uint32_t count)
{
    for (uint32_t n = 0; n < count; ++n) {
        uint8_t* buffer = pipeline.nextBuffer();
        if (!buffer)
            return n;
        const size_t bytes = n + 1 == count ? kStripBytes / 3 : kStripBytes;
        const std::vector<uint8_t> strip = stripBytes(kFirst + n, bytes);
        std::copy(strip.begin(), strip.end(), buffer);
        pipeline.submit(bytes);
    }
    return count;
}

}  // namespace

TEST(StripPipeline, StripsAreWrittenInOrderAsTheEncoderLeftThem)
{
    // The encoder inverts every byte in place and hands them on, so the writer sees its work.
    const StripPipeline::Encode invert = [](int, uint8_t* in, size_t bytes, std::vector<uint8_t>& out) {
        for (size_t i = 0; i < bytes; ++i)
            in[i] = uint8_t(~in[i]);
        out.assign(in, in + bytes);
        return true;
    };
    for (const bool encoded : {false, true}) {
        SCOPED_TRACE(encoded ? "encoded" : "plain");
        std::vector<std::pair<uint32_t, std::vector<uint8_t>>> written;
        StripPipeline pipeline(kStripBytes, kFirst, encoded ? invert : nullptr,
                               [&](uint32_t index, const uint8_t* data, size_t bytes) {
                                   written.emplace_back(index, std::vector<uint8_t>(data, data + bytes));
                                   return gxv::Status();
                               });
        const uint32_t count = 50;  // many times the ring
        ASSERT_EQ(fill(pipeline, count), count);
        const gxv::Status finished = pipeline.finish();
        ASSERT_TRUE(finished) << finished.reason();
        ASSERT_EQ(written.size(), size_t(count));
        for (uint32_t n = 0; n < count; ++n) {
            std::vector<uint8_t> want =
                stripBytes(kFirst + n, n + 1 == count ? kStripBytes / 3 : kStripBytes);
            if (encoded)
                for (uint8_t& byte : want)
                    byte = uint8_t(~byte);
            EXPECT_EQ(written[n], std::pair(kFirst + n, want)) << "strip " << n;
        }
    }
}

TEST(StripPipeline, AFailureStopsTheCallerAndIsTold)
{
    enum class Fault {
        Write,
        Encoder,
        EncoderThrows  // as a strip that finds no memory does
    };
    struct Case {
        const char* name;
        Fault fault;
        std::string why;
    } cases[] = {{"write", Fault::Write, "disk full"},
                 {"encoder", Fault::Encoder, "cannot compress strip " + std::to_string(kFirst + 4)},
                 {"encoder throws", Fault::EncoderThrows, "no memory for strip"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uint32_t lastWritten = 0;
        StripPipeline pipeline(
            kStripBytes, kFirst,
            [&](int, uint8_t* in, size_t bytes, std::vector<uint8_t>& out) {
                const bool bad = in[0] == stripBytes(kFirst + 4, 1)[0];
                if (bad && c.fault == Fault::EncoderThrows)
                    throw std::runtime_error("no memory for strip");
                return !(bad && c.fault == Fault::Encoder) && vx_doz::deflateCompress(in, bytes, out);
            },
            [&](uint32_t index, const uint8_t*, size_t) {
                if (index == kFirst + 4)
                    return gxv::Status::failure("disk full");
                lastWritten = index;
                return gxv::Status();
            });
        // The caller learns of the failure from a null buffer before it has filled them all.
        EXPECT_LT(fill(pipeline, 1000), 1000u);
        const gxv::Status finished = pipeline.finish();
        EXPECT_FALSE(finished);
        EXPECT_EQ(finished.reason(), c.why);
        EXPECT_LT(lastWritten, kFirst + 4) << "nothing is written after a failed strip";
    }
}

// A cancelled print: under ThreadSanitizer the one stop that comes from the caller, not a failure.
TEST(StripPipeline, StoppingMidWayEndsEveryThread)
{
    for (int stopAfter : {0, 1, 7, 30}) {
        StripPipeline pipeline(
            kStripBytes, kFirst,
            [](int, uint8_t* in, size_t bytes, std::vector<uint8_t>& out) {
                return vx_doz::deflateCompress(in, bytes, out);
            },
            [](uint32_t, const uint8_t*, size_t) { return gxv::Status(); });
        fill(pipeline, uint32_t(stopAfter));
        pipeline.stop();  // returns, with the threads joined; the destructor then has nothing to do
        EXPECT_EQ(pipeline.nextBuffer(), nullptr);
    }
}
