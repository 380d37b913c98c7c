// The cube remembers the row above (except over rows unlike the ones above), the pixel to the
// left and recent colours: whatever order
// and repetition the colours come in, a pixel must come out as the cube says, never as a
// remembered neighbour. The cube here holds (r, g, b, 255 - r), which its interpolation gives
// back exactly, so any pixel served from a stale memory shows.
#include "color/RgbLookupCube.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

void fillIdentity(const uint16_t* rgb, uint16_t* out, size_t count)
{
    for (size_t i = 0; i < count; ++i, rgb += 3, out += 4) {
        std::copy(rgb, rgb + 3, out);
        out[3] = uint16_t(65535 - rgb[0]);
    }
}

// Rows whose colours repeat to the left, from the row above, and from further back.
std::vector<std::vector<uint8_t>> repeatingRows(std::mt19937& random, int count)
{
    std::vector<uint8_t> palette(64 * 3);
    for (uint8_t& sample : palette)
        sample = uint8_t(random());
    // Black and white, which a fresh cube must not take for remembered pixels.
    std::fill(palette.begin(), palette.begin() + 3, 0);
    std::fill(palette.begin() + 3, palette.begin() + 6, 255);
    std::vector<std::vector<uint8_t>> rows;
    for (int r = 0; r < count; ++r) {
        // Rows of changing length leave remembered pixels beyond the row's end.
        const size_t width = size_t(200 + random() % 300);
        std::vector<uint8_t> row(width * 3);
        for (size_t x = 0; x < width; ++x) {
            const size_t choice = random() % 8;
            const uint8_t* from = choice < 3 && x > 0 ? &row[(x - 1) * 3]
                                  : choice < 5 && !rows.empty() && x * 3 < rows.back().size()
                                      ? &rows.back()[x * 3]
                                      : &palette[(random() % 64) * 3];
            std::copy(from, from + 3, &row[x * 3]);
            // Some pixels differ from a neighbour in one sample only.
            if (choice == 7)
                row[x * 3 + random() % 3] ^= uint8_t(1 << (random() % 8));
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace

TEST(RgbLookupCube, RepeatedColoursComeOutAsTheCubeSays)
{
    std::mt19937 random(7);
    const RgbLookupCube cube(4, fillIdentity);
    // Rows of noise, unlike the rows above, between runs of repeating ones: the cube stops
    // keeping the row above for a while and must come back to it without mixing rows up.
    std::vector<std::vector<uint8_t>> rows = repeatingRows(random, 100);
    for (int r = 0; r < 5; ++r) {
        std::vector<uint8_t> noise(size_t(300 + r) * 3);
        for (uint8_t& sample : noise)
            sample = uint8_t(random());
        rows.insert(rows.begin() + 20, std::move(noise));
    }
    for (const std::vector<uint8_t>& row : rows) {
        const size_t width = row.size() / 3;
        std::vector<uint8_t> out(width * 4);
        cube.convert(row.data(), out.data(), width);
        for (size_t x = 0; x < width; ++x) {
            const uint8_t* rgb = &row[x * 3];
            const std::vector<uint8_t> expected = {rgb[0], rgb[1], rgb[2], uint8_t(255 - rgb[0])};
            ASSERT_EQ(std::vector<uint8_t>(&out[x * 4], &out[x * 4 + 4]), expected)
                << "pixel " << x << " of a row of " << width;
        }
    }
}
