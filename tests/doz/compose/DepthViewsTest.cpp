// Views rendered from a picture and its depth map, pixel by pixel: where a square lands and
// what fills the hole it leaves, a map resized and smoothed, and settings refused with nothing
// on disk. (Their agreement with a composition of the same depths, maps in 16 bits, at another
// size or black-near, are checked end to end, through gxhost.)
#include "doz/DozTestSupport.h"

#include "doz/compose/DepthMapRows.h"
#include "doz/compose/DepthViewsRenderer.h"
#include "doz/compose/Parallax.h"

#include <array>
#include <cstring>
#include <limits>

using namespace vx_doz;
namespace fs = std::filesystem;

namespace {

// Rows held in memory, samples of `bpp` bytes (16-bit levels when bpp is 2).
class MemoryRows : public RowSource {
public:
    MemoryRows(int width, int height, int bpp)
        : width_(width), height_(height), bpp_(bpp), data_(size_t(width) * height * bpp)
    {}
    int width() const override { return width_; }
    int height() const override { return height_; }
    int bytesPerPixel() const override { return bpp_; }
    gxv::Status read(int y, uint8_t* out) override
    {
        std::memcpy(out, data_.data() + rowBytes() * y, rowBytes());
        return {};
    }
    uint8_t* rgb(int x, int y) { return data_.data() + rowBytes() * y + size_t(x) * 3; }
    void setLevel(int x, int y, uint16_t level)
    {
        std::memcpy(data_.data() + rowBytes() * y + x * 2, &level, 2);
    }

private:
    int width_, height_, bpp_;
    std::vector<uint8_t> data_;
};

using Rgb = std::array<uint8_t, 3>;
constexpr Rgb kSquare{200, 30, 40};
constexpr int kWidth = 48, kHeight = 12, kViews = 7;
// The square's left column, top row and side.
constexpr int kLeft = 20, kTop = 3, kSide = 6;

bool inSquare(long x, int y)
{
    return x >= kLeft && x < kLeft + kSide && y >= kTop && y < kTop + kSide;
}

DepthViewsRenderer::Settings settingsFor(double nearDepth, double farDepth)
{
    return {kViews, nearDepth, farDepth, false, 2.0};
}

}  // namespace

TEST(DepthViewsTest, HolesTakeTheBackgroundBesideThemNeverTheNearEdge)
{
    // The square at level 65535 in front of a background at level 0 whose pixels all differ:
    // as the square moves, the hole it opens takes the background pixel on its far side,
    // whichever way it moves. A background that moves opens holes at the picture's edges,
    // which take the picture's own pixel at that edge. Both ends at depth 0 make the map flat,
    // and every view the picture.
    MemoryRows picture(kWidth, kHeight, 3), map(kWidth, kHeight, 2);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const Rgb ground{uint8_t(x * 5), uint8_t(y * 20), 7};
            std::memcpy(picture.rgb(x, y), (inSquare(x, y) ? kSquare : ground).data(), 3);
            map.setLevel(x, y, inSquare(x, y) ? 65535 : 0);
        }
    const std::pair<double, double> depths[] = {{-1.0, 0.0}, {-1.0, 1.0}, {0.0, 0.0}};
    for (const auto& [nearDepth, farDepth] : depths) {
        DepthViewsRenderer renderer(picture, map, settingsFor(nearDepth, farDepth));
        std::vector<uint8_t> out(picture.rowBytes());
        std::vector<uint16_t> levels(kWidth);
        for (int y = 0; y < kHeight; ++y) {
            ASSERT_TRUE(map.read(y, reinterpret_cast<uint8_t*>(levels.data())));
            auto groundAt = [&](long x) {
                return Rgb{picture.rgb(int(x), y)[0], picture.rgb(int(x), y)[1], 7};
            };
            for (int v = 0; v < kViews; ++v) {
                SCOPED_TRACE("near " + std::to_string(nearDepth) + ", far " + std::to_string(farDepth) +
                             ", view " + std::to_string(v) + ", row " + std::to_string(y));
                const double steps = Parallax::stepsFromMiddle(v, kViews);
                const long square = Parallax::shift(nearDepth, steps, 2.0);
                const long ground = Parallax::shift(farDepth, steps, 2.0);
                renderer.renderRow(v, picture.rgb(0, y), levels.data(), out.data());
                for (long x = 0; x < kWidth; ++x) {
                    const Rgb at{out[x * 3], out[x * 3 + 1], out[x * 3 + 2]};
                    const long behind = std::clamp(x - ground, 0L, long(kWidth - 1));
                    if (inSquare(x - square, y))
                        ASSERT_EQ(at, kSquare) << "x " << x;
                    else if (!inSquare(x - ground, y))
                        ASSERT_EQ(at, groundAt(behind)) << "x " << x;
                    else  // the hole behind the square: the background on either side of it
                        ASSERT_TRUE(at == groundAt(kLeft - 1) || at == groundAt(kLeft + kSide)) << "x " << x;
                }
            }
        }
    }
}

TEST(DepthViewsTest, MapsAreResizedAndSmoothedRowByRow)
{
    // A map of half the size: a step from level 0 to 60000 half-way across. Resized, the
    // step stays half-way and flat areas keep their level to the edges; smoothed by r, the
    // step becomes a ramp 2 r + 1 wide that passes through the middle level at the step.
    MemoryRows small(10, 3, 2);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 10; ++x)
            small.setLevel(x, y, x < 5 ? 0 : 60000);
    struct Case {
        int radius;
        std::vector<uint16_t> row;  // every output row, as the map is uniform down its columns
    };
    const Case cases[] = {
        {0, {0,     0,     0,     0,     0,     0,     0,     0,     0,     15000,
             45000, 60000, 60000, 60000, 60000, 60000, 60000, 60000, 60000, 60000}},
        {2, {0,     0,     0,     0,     0,     0,     0,     3000,  12000, 24000,
             36000, 48000, 57000, 60000, 60000, 60000, 60000, 60000, 60000, 60000}},
    };
    for (const Case& c : cases) {
        DepthMapRows rows(small, 20, 6, c.radius);
        std::vector<uint16_t> row(20);
        for (int y : {0, 1, 2, 3, 4, 5, 0, 5}) {  // in order, then out of order
            const gxv::Status read = rows.read(y, reinterpret_cast<uint8_t*>(row.data()));
            ASSERT_TRUE(read) << read.reason();
            EXPECT_EQ(row, c.row) << "radius " << c.radius << ", row " << y;
        }
    }
}

TEST(DepthViewsTest, UnplaceableDepthsAndUnsizedMapsAreRefusedWithNothingWritten)
{
    struct Case {
        double nearDepth, farDepth;
        int mapWidth;
        const char* reason;
    };
    // At 2 pixels a step, the outermost of 7 views is 3 steps out: 8 inches move 48 pixels.
    const Case cases[] = {
        {std::numeric_limits<double>::quiet_NaN(), 0.0, kWidth, "the near depth is not a finite number"},
        {-1.0, std::numeric_limits<double>::infinity(), kWidth, "the far depth is not a finite number"},
        {-8.0, 0.0, kWidth,
         "the near depth moves a pixel 48 pixels in the outermost views, beyond the picture's width of 48 "
         "pixels"},
        {0.0, 1.0, kWidth / 2, "the depth map is not brought to the picture's size"},
    };
    TempFolder tmp;
    MemoryRows picture(kWidth, kHeight, 3);
    for (const Case& c : cases) {
        MemoryRows map(c.mapWidth, kHeight, 2);
        DepthViewsRenderer renderer(picture, map, settingsFor(c.nearDepth, c.farDepth));
        EXPECT_EQ(renderer.CreateViewsPackage(tmp.str(), "views"), nullptr);
        EXPECT_EQ(renderer.GetLastErrorText(), c.reason);
    }
    EXPECT_TRUE(fs::is_empty(tmp.path()));
    // Just short of that is placed.
    EXPECT_EQ(DepthViewsRenderer::whyUnplaceable(settingsFor(-1.0, 7.9), kWidth), "");
}
