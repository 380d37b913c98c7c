// The host's vector objects drawn on an off-screen device: antialiased edges, exact fills,
// strokes around outlines, paths with holes, and placement by matrices.
#include "host/model/ADrawInfo.h"
#include "host/model/AOffscreenDevice.h"
#include "host/model/APathShape.h"
#include "host/model/ARasterizer.h"
#include "host/model/ARectangleShape.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Draws shape on a white device of width x height pixels, one document unit a pixel.
std::unique_ptr<AOffscreenDevice> drawn(AVectorShape& shape, int width, int height,
                                        const AQuickMatrix& documentToDevice = AQuickMatrix())
{
    auto device = std::make_unique<AOffscreenDevice>(nullptr, AFRect(0, 0, width, height), 1, 24);
    ADrawInfo info(ADrawInfo::kScreen, nullptr, 0);
    info.setMatrix(documentToDevice);
    EXPECT_EQ(shape.draw(device.get(), &info), 1);
    return device;
}

const auto red = [](const AOffscreenDevice& device, int x, int y) -> int { return device.pixel(x, y)[0]; };
const auto green = [](const AOffscreenDevice& device, int x, int y) -> int { return device.pixel(x, y)[1]; };

const ASolidBrush kBlackBrush(ARGBColor{0, 0, 0});

TEST(AVectorShape, RectangleFillsWholePixelsExactlyAndBlendsPartOnes)
{
    ARectangleShape rect(AFRect(2.0, 2.0, 6.0, 5.0));
    rect.setBrush(&kBlackBrush);
    auto device = drawn(rect, 10, 10);
    EXPECT_EQ(std::tuple(red(*device, 2, 2), red(*device, 5, 4), red(*device, 6, 4), red(*device, 1, 2)),
              std::tuple(0, 0, 255, 255));

    // An edge through the middle of a pixel column covers it by half, the corner by a quarter.
    ARectangleShape half(AFRect(2.5, 2.0, 6.0, 5.5));
    half.setBrush(&kBlackBrush);
    auto blended = drawn(half, 10, 10);
    EXPECT_NEAR(red(*blended, 2, 3), 128, 1);
    EXPECT_NEAR(red(*blended, 3, 5), 128, 1);
    EXPECT_NEAR(red(*blended, 2, 5), 191, 1);
    EXPECT_EQ(red(*blended, 3, 3), 0);
}

TEST(AVectorShape, StrokeFollowsTheOutlineAtThePensWidth)
{
    // A 2-pixel pen around a rectangle: a band from one pixel outside to one inside.
    ARectangleShape rect(AFRect(10, 10, 30, 30));
    APen pen(ARGBColor{0, 200, 0}, 2.0);
    rect.setPen(&pen);
    auto device = drawn(rect, 40, 40);
    EXPECT_EQ(std::pair(green(*device, 9, 20), green(*device, 10, 20)), std::pair(200, 200));
    // Without a brush the inside stays.
    EXPECT_EQ(
        std::tuple(red(*device, 10, 20), red(*device, 20, 20), red(*device, 8, 20), red(*device, 11, 20)),
        std::tuple(0, 255, 255, 255));
    // Round joins: the corner outside the band is partly covered, never a square spike.
    EXPECT_GT(red(*device, 9, 9), 0);
    EXPECT_LT(red(*device, 9, 9), 255);
    EXPECT_DOUBLE_EQ(rect.getBoundingBox().left, 9.0);
}

TEST(AVectorShape, PathWithEvenOddRuleLeavesAHoleAndCurvesAreSmooth)
{
    APathShape path;
    for (double lo : {0.0, 10.0}) {
        const double hi = 30 - lo;
        path.moveTo(lo, lo);
        path.lineTo(hi, lo);
        path.lineTo(hi, hi);
        path.lineTo(lo, hi);
        path.closePath();
    }
    path.setBrush(&kBlackBrush);
    path.setFillRule(ARasterizer::kEvenOdd);
    auto device = drawn(path, 40, 40);
    EXPECT_EQ(std::pair(red(*device, 5, 5), red(*device, 15, 15)), std::pair(0, 255));

    // A quarter circle made of one cubic curve covers about a quarter of the disc.
    APathShape arc;
    const double k = 0.5522847498 * 20;
    arc.moveTo(0, 0);
    arc.lineTo(20, 0);
    arc.curveTo(20, k, k, 20, 0, 20);
    arc.closePath();
    arc.setBrush(&kBlackBrush);
    auto disc = drawn(arc, 30, 30);
    double covered = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x)
            covered += (255 - red(*disc, x, y)) / 255.0;
    EXPECT_NEAR(covered, kPi * 400 / 4, 2.0);
}

TEST(AVectorShape, MatrixPlacesTheShapeAndHiddenShapesDrawNothing)
{
    ARectangleShape rect(AFRect(0, 0, 2, 2));
    rect.setBrush(&kBlackBrush);
    rect.move(5, 7);
    auto device = drawn(rect, 20, 20, AQuickMatrix::scaling(2, 2));
    EXPECT_EQ(std::tuple(red(*device, 10, 14), red(*device, 13, 17), red(*device, 14, 14)),
              std::tuple(0, 0, 255));

    rect.setObjectFlags(kObjHidden, 1);
    auto none = drawn(rect, 20, 20, AQuickMatrix::scaling(2, 2));
    EXPECT_EQ(red(*none, 10, 14), 255);

    std::unique_ptr<AObject> copy(rect.duplicate());
    auto* copied = dynamic_cast<ARectangleShape*>(copy.get());
    ASSERT_TRUE(copied && copied->getBrush());
    EXPECT_EQ(copied->getMatrix(), rect.getMatrix());
}

}  // namespace
