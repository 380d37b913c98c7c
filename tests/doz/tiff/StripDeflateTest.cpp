// Deflate strips decode with zlib to the bytes they were made from, whatever their shape: runs
// the coder copies (at the start, across the 258-byte limit of a copy, at the end), noise it must
// store, and byte frequencies skewed enough to need codes shortened to Deflate's limit.
#include "doz/tiff/StripCompression.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> inflated(const std::vector<uint8_t>& stream, size_t bytes)
{
    std::vector<uint8_t> out(bytes + 1);
    uLongf size = uLongf(out.size());
    EXPECT_EQ(uncompress(out.data(), &size, stream.data(), uLong(stream.size())), Z_OK);
    out.resize(size);
    return out;
}

TEST(StripDeflate, EveryShapeOfStripDecodesToItsBytes)
{
    std::mt19937 random(7);
    const auto run = [](std::vector<uint8_t>& v, size_t n, uint8_t value) { v.insert(v.end(), n, value); };
    const auto noise = [&](std::vector<uint8_t>& v, size_t n, int spread) {
        for (size_t i = 0; i < n; ++i)
            v.push_back(uint8_t(random() % spread));
    };
    std::vector<uint8_t> skewed;  // frequencies 1, 2, 4, 8...: a Huffman code 20 bits deep
    for (int value = 0; value < 20; ++value)
        run(skewed, size_t(1) << value, uint8_t(value * 9));
    std::shuffle(skewed.begin(), skewed.end(), random);
    struct Case {
        std::string what;
        std::vector<uint8_t> bytes;
        size_t largest;  // the stream's most bytes
    };
    std::vector<Case> cases = {
        {"empty", {}, 16}, {"one byte", {42}, 16}, {"skewed", skewed, skewed.size() / 2}};
    for (size_t length : {9, 16, 17, 258, 259, 260, 261, 262, 516, 517, 5000}) {
        std::vector<uint8_t> bytes;
        run(bytes, length, 0);  // from the first byte, which cannot be copied
        noise(bytes, 40, 256);
        run(bytes, length, 200);
        noise(bytes, 3, 256);
        run(bytes, length, 7);  // to the last byte
        cases.push_back({"runs of " + std::to_string(length), bytes, 100 + bytes.size() / 4});
    }
    std::vector<uint8_t> photo;
    noise(photo, 300000, 9);
    cases.push_back({"small differences", photo, photo.size() / 2});
    std::vector<uint8_t> random256;
    noise(random256, 200000, 256);  // stored in 64 KB blocks of 5 bytes' overhead
    cases.push_back({"noise", random256, random256.size() + 4 * 5 + 6});
    cases.push_back({"a megabyte of zeros", std::vector<uint8_t>(1 << 20), 2048});
    for (const Case& c : cases) {
        std::vector<uint8_t> stream;
        ASSERT_TRUE(vx_doz::deflateCompress(c.bytes.data(), c.bytes.size(), stream)) << c.what;
        EXPECT_EQ(inflated(stream, c.bytes.size()), c.bytes) << c.what;
        EXPECT_LE(stream.size(), c.largest) << c.what;
    }
}

}  // namespace
