// Flattened compositions checked pixel by pixel on solid shapes: parallax amount and
// direction, painting order and masks, the choice of member views, the package written,
// and refusals that leave nothing on disk.
#include "doz/DozTestSupport.h"

#include "doz/compose/VxComposition.h"

#include <array>
#include <numbers>

using namespace vx_doz;
namespace fs = std::filesystem;

namespace {

using Rgb = std::array<uint8_t, 3>;
constexpr Rgb kRed{200, 0, 0}, kGreen{0, 180, 0}, kBlue{0, 0, 220}, kWhite{255, 255, 255};

// A package of solid views, view v in colours[v]. With a mask, only the inner rectangle
// (one pixel in from every side) is covered, at coverage `coverage`.
std::unique_ptr<ViewsPackage> solidPackage(const TempFolder& tmp, const std::string& name, int width,
                                           int height, std::vector<Rgb> colours, bool masked = false,
                                           uint8_t coverage = 255)
{
    auto package = std::make_unique<ViewsPackage>();
    doztest::makePackage(*package, tmp.str(), name, masked ? kFormatRGBMask : kFormatRGB, width, height,
                         int(colours.size()), [&](int v, int x, int y, int c) {
                             const bool inner = x > 0 && y > 0 && x < width - 1 && y < height - 1;
                             return c < 3 ? colours[size_t(v)][size_t(c)] : inner ? coverage : uint8_t(0);
                         });
    return package;
}

struct View {
    doztest::Rows rows;  // R, G, B, mask
    Rgb rgb(int x, int y) const
    {
        const uint8_t* p = &rows[size_t(y)][size_t(x) * 4];
        return {p[0], p[1], p[2]};
    }
    uint8_t mask(int x, int y) const { return rows[size_t(y)][size_t(x) * 4 + 3]; }
    // Left-most column of row y in `colour`, or -1.
    int firstColumnOf(const Rgb& colour, int y) const
    {
        for (int x = 0; x < int(rows[size_t(y)].size() / 4); ++x)
            if (rgb(x, y) == colour)
                return x;
        return -1;
    }
};

View readView(ViewsPackage& package, int index)
{
    return {doztest::readRows(*package.GetImage(index))};
}

class VxCompositionTest : public ::testing::Test {
protected:
    // A 60 x 20 canvas of 5 views, and an opaque white background package for it that each
    // test adds at the depth it needs (an opaque member hides everything behind it).
    void SetUp() override
    {
        background_ = solidPackage(tmp_, "background", 60, 20, {kWhite});
        composition_.SetCanvasParams({60, 20}, {6.0, 2.0}, 5);
        // One pixel a step per unit of depth keeps the arithmetic of these cases readable; the
        // scale a canvas gives by itself has its own case.
        composition_.SetParallaxScale(1.0);
    }

    std::unique_ptr<ViewsPackage> flatten()
    {
        std::unique_ptr<ViewsPackage> result(composition_.CreateFlattenedViewsPackage(tmp_.str(), "flat"));
        EXPECT_NE(result, nullptr) << composition_.GetLastErrorText();
        return result;
    }

    TempFolder tmp_;
    std::unique_ptr<ViewsPackage> background_;
    VxComposition composition_;
};

}  // namespace

TEST_F(VxCompositionTest, DepthZeroIsTheSameInEveryViewAndDepthShiftsOppositeWays)
{
    auto still = solidPackage(tmp_, "still", 4, 4, {kRed});
    auto behind = solidPackage(tmp_, "behind", 4, 4, {kBlue});
    auto front = solidPackage(tmp_, "front", 4, 4, {kGreen});
    ASSERT_EQ(composition_.AddViewsPackage(still.get(), {5, 1}, 0.0), 0);
    ASSERT_EQ(composition_.AddViewsPackage(behind.get(), {20, 8}, 2.0), 0);
    ASSERT_EQ(composition_.AddViewsPackage(front.get(), {40, 14}, -3.0), 0);
    auto flat = flatten();
    ASSERT_TRUE(flat);

    const View middle = readView(*flat, 2);
    for (int v = 0; v < 5; ++v) {
        SCOPED_TRACE("view " + std::to_string(v));
        const View view = readView(*flat, v);
        const int steps = v - 2;
        EXPECT_EQ(std::tuple(view.firstColumnOf(kRed, 1), view.firstColumnOf(kBlue, 8),
                             view.firstColumnOf(kGreen, 14)),
                  std::tuple(5, 20 + 2 * steps, 40 - 3 * steps));
        for (int y = 0; y < 8; ++y)  // the rows above the moving members do not change
            EXPECT_EQ(view.rows[size_t(y)], middle.rows[size_t(y)]) << "row " << y;
        EXPECT_EQ(view.mask(0, 0), 0);
    }
}

TEST_F(VxCompositionTest, DepthInInchesMovesTheSameDistanceInPrintAtAnyResolutionAndViewCount)
{
    // Between the outermost views a member d inches deep moves 2 d tan(15 degrees) inches of
    // the print, to within a pixel of the canvas.
    struct Case {
        long width;
        double inches;
        int views;
        double depth;
    };
    const double halfAngle = VxComposition::kLensViewingAngle / 2.0 * std::numbers::pi / 180.0;
    for (const Case& c : {Case{120, 6.0, 5, 2.0}, Case{240, 4.0, 12, -1.5}}) {
        const double dpi = double(c.width) / c.inches;
        SCOPED_TRACE(std::to_string(dpi) + " dpi, " + std::to_string(c.views) + " views");
        TempFolder tmp;
        auto member = solidPackage(tmp, "member", 4, 4, {kRed});
        VxComposition composition;
        ASSERT_EQ(composition.SetCanvasParams({c.width, 10}, {c.inches, 1.0}, c.views), 0);
        ASSERT_EQ(composition.AddViewsPackage(member.get(), {c.width / 2, 3}, c.depth), 0);
        std::unique_ptr<ViewsPackage> flat(composition.CreateFlattenedViewsPackage(tmp.str(), "flat"));
        ASSERT_NE(flat, nullptr) << composition.GetLastErrorText();
        const int first = readView(*flat, 0).firstColumnOf(kRed, 4);
        const int last = readView(*flat, c.views - 1).firstColumnOf(kRed, 4);
        const double moved = (last - first) / dpi;
        EXPECT_NEAR(moved, 2.0 * c.depth * std::tan(halfAngle), 1.0 / dpi);
    }
}

TEST_F(VxCompositionTest, FartherMembersArePaintedFirstThroughTheirMasks)
{
    // Added near before far: depth, not the order of adding, decides what is on top.
    auto nearer = solidPackage(tmp_, "near", 10, 10, {kGreen}, true, 255);
    auto farther = solidPackage(tmp_, "far", 10, 10, {kBlue}, true, 255);
    auto glass = solidPackage(tmp_, "glass", 10, 10, {kRed}, true, 128);
    ASSERT_EQ(composition_.AddViewsPackage(background_.get(), {0, 0}, 5.0), 0);
    ASSERT_EQ(composition_.AddViewsPackage(nearer.get(), {10, 5}, -1.0), 0);
    ASSERT_EQ(composition_.AddViewsPackage(farther.get(), {14, 5}, 1.0), 0);
    ASSERT_EQ(composition_.AddViewsPackage(glass.get(), {40, 5}, 0.0), 0);
    auto flat = flatten();
    ASSERT_TRUE(flat);

    const View view = readView(*flat, 2);  // the middle view: no parallax shift
    // In the overlap the nearer member wins, the farther one shows beside it, and the nearer
    // member's masked-out border shows the white behind.
    EXPECT_EQ(std::tuple(view.rgb(16, 8), view.rgb(22, 8), view.rgb(14, 8), view.rgb(10, 8)),
              std::tuple(kGreen, kBlue, kGreen, kWhite));
    const Rgb half = view.rgb(45, 8);  // half-covered red over white
    EXPECT_NEAR(half[0], (200 + 255) / 2, 2);
    EXPECT_NEAR(half[1], 255 / 2, 2);
    EXPECT_EQ(view.mask(45, 8), 255);
}

TEST_F(VxCompositionTest, MembersContributeTheViewAtTheSameRelativePlace)
{
    auto three = solidPackage(tmp_, "three", 4, 4, {kRed, kGreen, kBlue});
    ASSERT_EQ(composition_.AddViewsPackage(three.get(), {2, 2}, 0.0), 0);
    auto flat = flatten();
    ASSERT_TRUE(flat);

    const Rgb expected[5] = {kRed, kGreen, kGreen, kBlue, kBlue};  // views 0, .5, 1, 1.5, 2
    for (int v = 0; v < 5; ++v)
        EXPECT_EQ(readView(*flat, v).rgb(3, 3), expected[v]) << "view " << v;
}

TEST_F(VxCompositionTest, ResultIsAPackageWithDepthThatLoadsBack)
{
    // A background that covers only part of the canvas, and a member over the left edge.
    auto partial = solidPackage(tmp_, "partial", 30, 20, {kWhite});
    auto member = solidPackage(tmp_, "member", 8, 8, {kRed}, true);
    ASSERT_EQ(composition_.AddViewsPackage(partial.get(), {0, 0}, 4.0), 0);
    ASSERT_EQ(composition_.AddViewsPackage(member.get(), {-4, 10}, -2.5), 0);
    auto flat = flatten();
    ASSERT_TRUE(flat);

    ViewsPackage loaded;
    ASSERT_EQ(loaded.LoadPackage((tmp_.path() / "flat" / "flat.vxv").string()), 0)
        << loaded.GetLastErrorText();
    ASSERT_EQ(std::tuple(loaded.GetPackageType(), loaded.GetImageFormat(), loaded.GetNumberOfViews(),
                         loaded.GetNearDepth(), loaded.GetFarDepth(),
                         loaded.GetProductionParams()->GetWidthInches()),
              std::tuple(kPackageWithDepth, kFormatRGBMask, 5, -2.5, 4.0, 6.0f));
    for (int v = 0; v < 5; ++v) {
        const View view = readView(loaded, v);
        // Uncovered canvas stays transparent.
        EXPECT_EQ(std::tuple(view.mask(59, 0), view.rgb(59, 0)), std::tuple(0, kWhite));
        EXPECT_EQ(view.rows, readView(*flat, v).rows);
    }
}

TEST_F(VxCompositionTest, RefusalsAndCancelLeaveNothingOnDisk)
{
    auto outside = solidPackage(tmp_, "outside", 4, 4, {kRed});
    EXPECT_NE(composition_.AddViewsPackage(nullptr, {0, 0}, 0.0), 0);
    EXPECT_NE(composition_.AddViewsPackage(outside.get(), {0, 0}, std::nan("")), 0);
    ViewsPackage empty;
    ASSERT_EQ(empty.Create(tmp_.str(), "empty", kFormatRGB), 0);
    EXPECT_NE(composition_.AddViewsPackage(&empty, {0, 0}, 0.0), 0);
    EXPECT_FALSE(composition_.GetLastErrorText().empty());

    VxComposition bad;
    EXPECT_NE(bad.SetCanvasParams({0, 20}, {1, 1}, 5), 0);
    EXPECT_NE(bad.SetCanvasParams({60, 20}, {1, 1}, 0), 0);
    EXPECT_EQ(bad.CreateFlattenedViewsPackage(tmp_.str(), "flat"), nullptr);  // no canvas
    EXPECT_NE(bad.GetLastErrorText().find("canvas"), std::string::npos);

    // An existing package of the same name is left as it was.
    ASSERT_EQ(composition_.AddViewsPackage(background_.get(), {0, 0}, 0.0), 0);
    EXPECT_EQ(composition_.CreateFlattenedViewsPackage(tmp_.str(), "background"), nullptr);
    EXPECT_EQ(composition_.CreateFlattenedViewsPackage((tmp_.path() / "nope").string(), "flat"), nullptr);
    EXPECT_EQ(composition_.CreateFlattenedViewsPackage(tmp_.str(), "../flat"), nullptr);

    ASSERT_EQ(composition_.AddViewsPackage(outside.get(), {60, 0}, 0.0), 0);
    EXPECT_EQ(composition_.CreateFlattenedViewsPackage(tmp_.str(), "flat"), nullptr);
    EXPECT_NE(composition_.GetLastErrorText().find("outside"), std::string::npos);
    EXPECT_FALSE(fs::exists(tmp_.path() / "flat"));

    VxComposition cancelled;
    cancelled.SetCanvasParams({60, 20}, {6.0, 2.0}, 5);
    ASSERT_EQ(cancelled.AddViewsPackage(background_.get(), {0, 0}, 0.0), 0);
    cancelled.SetProgress([](int percent) { return percent < 50; });
    EXPECT_EQ(cancelled.CreateFlattenedViewsPackage(tmp_.str(), "flat"), nullptr);
    EXPECT_NE(cancelled.GetLastErrorText().find("cancelled"), std::string::npos);
    EXPECT_FALSE(fs::exists(tmp_.path() / "flat"));
    ViewsPackage stillThere;
    EXPECT_EQ(stillThere.LoadPackage((tmp_.path() / "background" / "background.vxv").string()), 0);
}
