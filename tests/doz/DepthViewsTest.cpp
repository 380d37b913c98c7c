// Views rendered from a picture and its depth map, pixel by pixel: where a square lands and
// what fills the hole it leaves, flat and mirrored maps, a map resized and smoothed, and
// settings refused with nothing on disk. (Their agreement with a composition of the same
// depths is checked end to end, through gxhost.)
#include "DozTestSupport.h"

#include "doz/DepthMapRows.h"
#include "doz/DepthViewsRenderer.h"
#include "doz/Parallax.h"

#include <array>
#include <cstring>
#include <limits>

using namespace vx_doz;
namespace fs = std::filesystem;

namespace {

// Rows held in memory, samples of `bpp` bytes (16-bit levels when bpp is 2).
class MemoryRows : public RowSource {
public:
    MemoryRows(int width, int height, int bpp) : width_(width), height_(height), bpp_(bpp)
    {
        data_.resize(size_t(width) * height * bpp);
    }
    int width() const override { return width_; }
    int height() const override { return height_; }
    int bytesPerPixel() const override { return bpp_; }
    VxStatus readRow(int y, uint8_t* out) override
    {
        ++reads;
        std::memcpy(out, data_.data() + rowBytes() * y, rowBytes());
        return kVxOk;
    }
    uint8_t* rgb(int x, int y) { return data_.data() + rowBytes() * y + size_t(x) * 3; }
    void setLevel(int x, int y, uint16_t level)
    {
        std::memcpy(data_.data() + rowBytes() * y + x * 2, &level, 2);
    }
    uint16_t level(int x, int y) const
    {
        uint16_t v;
        std::memcpy(&v, data_.data() + rowBytes() * y + x * 2, 2);
        return v;
    }
    int reads = 0;

private:
    int width_, height_, bpp_;
    std::vector<uint8_t> data_;
};

using Rgb = std::array<uint8_t, 3>;
constexpr Rgb kSquare{200, 30, 40};
constexpr int kWidth = 48, kHeight = 12, kViews = 7;
// The square's top row and side; its left column is the scene's.
constexpr int kTop = 3, kSide = 6;

bool inSquare(int x, int y, int left)
{
    return x >= left && x < left + kSide && y >= kTop && y < kTop + kSide;
}

// A picture of the scene and its map: the square at level 65535 on a background at level 0
// whose pixels all differ.
void drawScene(MemoryRows& picture, MemoryRows& map, int left)
{
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const Rgb ground{uint8_t(x * 5), uint8_t(y * 20), 7};
            std::memcpy(picture.rgb(x, y), (inSquare(x, y, left) ? kSquare : ground).data(), 3);
            map.setLevel(x, y, inSquare(x, y, left) ? 65535 : 0);
        }
}

std::unique_ptr<ViewsPackage> render(MemoryRows& picture, RowSource& map,
                                     const DepthViewsRenderer::Settings& s, const TempFolder& tmp,
                                     const std::string& name = "views")
{
    DepthViewsRenderer renderer(picture, map, s);
    std::unique_ptr<ViewsPackage> views(renderer.CreateViewsPackage(tmp.str(), name));
    EXPECT_NE(views, nullptr) << renderer.GetLastErrorText();
    return views;
}

DepthViewsRenderer::Settings settingsFor(double nearDepth, double farDepth, double pixelsPerStep,
                                         bool blackIsNear = false)
{
    return {kViews, nearDepth, farDepth, blackIsNear, pixelsPerStep};
}

}  // namespace

TEST(DepthViewsTest, HolesTakeTheBackgroundBesideThemNeverTheNearEdge)
{
    // The square in front (near, negative depth) on a textured background behind it: as the
    // square moves, the hole it opens takes the background pixel on its far side, whichever
    // way it moves. A background that moves opens holes at the picture's edges, which take
    // the picture's own pixel at that edge.
    constexpr int kLeft = 20;
    for (double farDepth : {0.0, 1.0}) {
        MemoryRows picture(kWidth, kHeight, 3), map(kWidth, kHeight, 2);
        drawScene(picture, map, kLeft);
        DepthViewsRenderer renderer(picture, map, settingsFor(-1.0, farDepth, 2.0));
        std::vector<uint8_t> rgb(picture.rowBytes()), out(picture.rowBytes());
        std::vector<uint16_t> levels(kWidth);
        const int y = kTop + 2;
        picture.readRow(y, rgb.data());
        map.readRow(y, reinterpret_cast<uint8_t*>(levels.data()));
        for (int v = 0; v < kViews; ++v) {
            SCOPED_TRACE("far " + std::to_string(farDepth) + ", view " + std::to_string(v));
            const double steps = Parallax::stepsFromMiddle(v, kViews);
            const long square = Parallax::shift(-1.0, steps, 2.0);
            const long ground = Parallax::shift(farDepth, steps, 2.0);
            renderer.renderRow(v, rgb.data(), levels.data(), out.data());
            auto at = [&](long x) { return Rgb{out[x * 3], out[x * 3 + 1], out[x * 3 + 2]}; };
            auto groundAt = [&](long x) {
                return Rgb{picture.rgb(int(x), y)[0], picture.rgb(int(x), y)[1], 7};
            };
            for (long x = 0; x < kWidth; ++x) {
                const long from = x - square;
                const long behind = x - ground;
                Rgb expected;
                if (from >= kLeft && from < kLeft + kSide)
                    expected = kSquare;
                else if (behind >= 0 && behind < kWidth && !inSquare(int(behind), y, kLeft))
                    expected = groundAt(behind);
                else if (behind < 0)
                    expected = groundAt(0);
                else if (behind >= kWidth)
                    expected = groundAt(kWidth - 1);
                else {  // the hole behind the square: the background on either side of it
                    const Rgb taken = at(x);
                    ASSERT_TRUE(taken == groundAt(kLeft - 1) || taken == groundAt(kLeft + kSide))
                        << "x " << x;
                    continue;
                }
                ASSERT_EQ(at(x), expected) << "x " << x;
            }
        }
    }
}

TEST(DepthViewsTest, FlatAndMirroredMapsGiveTheViewsTheyShould)
{
    // A map all at depth 0 leaves every view the picture itself, edges included; black-near
    // on a map gives the views of the map inverted.
    MemoryRows picture(kWidth, kHeight, 3), map(kWidth, kHeight, 2), flat(kWidth, kHeight, 2),
        inverted(kWidth, kHeight, 2);
    drawScene(picture, map, 20);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            flat.setLevel(x, y, 0);
            inverted.setLevel(x, y, uint16_t(65535 - map.level(x, y)));
        }
    TempFolder tmp;
    auto still = render(picture, flat, settingsFor(2.0, 0.0, 3.0), tmp, "still");
    auto mirrored = render(picture, map, settingsFor(-1.0, 0.5, 2.0, true), tmp, "mirrored");
    auto plain = render(picture, inverted, settingsFor(-1.0, 0.5, 2.0), tmp, "plain");
    ASSERT_TRUE(still && mirrored && plain);
    for (int v = 0; v < kViews; ++v) {
        const doztest::Rows rows = doztest::readRows(*still->GetImage(v));
        for (int y = 0; y < kHeight; ++y)
            ASSERT_TRUE(std::equal(rows[y].begin(), rows[y].end(), picture.rgb(0, y))) << "view " << v;
        EXPECT_EQ(doztest::readRows(*mirrored->GetImage(v)), doztest::readRows(*plain->GetImage(v)));
    }
}

TEST(DepthViewsTest, MapsAreResizedAndSmoothedRowByRow)
{
    // A map of half the size: a step from level 0 to 60000 half-way across. Resized, the
    // step stays half-way and flat areas keep their level to the edges; smoothed by r, the
    // step becomes a ramp 2 r + 1 wide that passes through the middle level at the step.
    MemoryRows small(10, 3, 2), same(20, 6, 2);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 10; ++x)
            small.setLevel(x, y, x < 5 ? 0 : 60000);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 20; ++x)
            same.setLevel(x, y, uint16_t(x * 3000 + y * 17));
    struct Case {
        RowSource* map;
        int radius;
        std::vector<uint16_t> row;  // every output row, as the map is uniform down its columns
    };
    const Case cases[] = {
        {&small, 0, {0,     0,     0,     0,     0,     0,     0,     0,     0,     15000,
                     45000, 60000, 60000, 60000, 60000, 60000, 60000, 60000, 60000, 60000}},
        {&small, 2, {0,     0,     0,     0,     0,     0,     0,     3000,  12000, 24000,
                     36000, 48000, 57000, 60000, 60000, 60000, 60000, 60000, 60000, 60000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("radius " + std::to_string(c.radius));
        DepthMapRows rows(*c.map, 20, 6, c.radius);
        std::vector<uint16_t> row(20);
        for (int y : {0, 1, 2, 3, 4, 5, 0, 5}) {  // in order, then out of order
            ASSERT_EQ(rows.readRow(y, reinterpret_cast<uint8_t*>(row.data())), kVxOk) << rows.lastError();
            EXPECT_EQ(row, c.row) << "row " << y;
        }
    }
    // A map of the picture's size passes unchanged, and is read once a row.
    DepthMapRows unchanged(same, 20, 6, 0);
    std::vector<uint16_t> row(20);
    for (int y = 0; y < 6; ++y) {
        ASSERT_EQ(unchanged.readRow(y, reinterpret_cast<uint8_t*>(row.data())), kVxOk);
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(row[x], same.level(x, y));
    }
    EXPECT_EQ(same.reads, 6);
}

TEST(DepthViewsTest, UnplaceableDepthsAreRefusedWithNothingWritten)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double nearDepth, farDepth;
        const char* reason;
    };
    // At 2 pixels a step, the outermost of 7 views is 3 steps out: 8 inches move 48 pixels.
    const Case cases[] = {
        {nan, 0.0, "the near depth is not a finite number"},
        {-1.0, inf, "the far depth is not a finite number"},
        {-8.0, 0.0,
         "the near depth moves a pixel 48 pixels in the outermost views, beyond the "
         "picture's width of 48 pixels"},
        {-1.0, 7.9, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        EXPECT_EQ(DepthViewsRenderer::whyUnplaceable(settingsFor(c.nearDepth, c.farDepth, 2.0), kWidth),
                  c.reason);
    }
    TempFolder tmp;
    MemoryRows picture(kWidth, kHeight, 3), map(kWidth, kHeight, 2), small(kWidth / 2, kHeight, 2);
    DepthViewsRenderer far(picture, map, settingsFor(0.0, 9.0, 2.0));
    DepthViewsRenderer unsized(picture, small, settingsFor(0.0, 1.0, 2.0));
    EXPECT_EQ(far.CreateViewsPackage(tmp.str(), "far"), nullptr);
    EXPECT_EQ(unsized.CreateViewsPackage(tmp.str(), "unsized"), nullptr);
    EXPECT_EQ(unsized.GetLastErrorText(), "the depth map is not brought to the picture's size");
    EXPECT_TRUE(fs::is_empty(tmp.path()));
}
