// Flattening composite views: the main package sets the canvas, every visible view lands with
// the parallax of its depth at the canvas's resolution, and a failed flatten leaves nothing.
#include "support/CompositionTestSupport.h"

#include "composition/AVXComposition.h"
#include "image/AVXImage.h"
#include "ui/AFlattenOptionsDlg.h"

#include <gmock/gmock.h>

#include <memory>

using namespace comptest;
using ::testing::HasSubstr;

TEST_F(CompositionTest, ThreeViewsAtDepthsFlattenWithTheirParallax)
{
    // Canvas 40 x 30 at 20 dpi; a green view at depth 1 inch placed at pixel (10, 5) and a blue
    // one at depth 0.5 at (26, 12). Five views: steps -2 .. 2 from the middle one.
    AVXComposition composition;
    AVXImage* back = solidImage(40, 30, kRed);
    AVXImage* green = solidImage(10, 10, kGreen, 20.0, 0.5, 0.25);
    AVXImage* blue = solidImage(8, 8, kBlue, 20.0, 1.3, 0.6);
    green->setDepth(1.0);
    blue->setDepth(0.5);
    for (AVXImage* image : {back, green, blue})
        ASSERT_TRUE(composition.insertChild(image));

    ASSERT_EQ(composition.getMainViewsPackage(), back);
    std::unique_ptr<AVXImage> flat(composition.createFlattenedViewsPackage(5, nullptr));
    ASSERT_NE(flat, nullptr) << composition.lastError();
    // Depths go to the library negated: the nearest is the green view, the farthest the back.
    ASSERT_EQ(std::tuple(flat->getPackageType(), flat->getNumberOfFrames(), flat->getWidth(),
                         flat->getNearDepth(), flat->getFarDepth()),
              std::tuple(AVXImage::kPackageWithDepth, 5, 40, 1.0, 0.0));

    // A view d inches deep moves 2 d tan(15 degrees) inches of print between the outermost
    // views: at 20 dpi over 4 steps, 2.68 pixels a step for each inch of depth. The nearer
    // views move against the view order; depth 0 stays put.
    // The outermost views and the middle one: the green and blue views' corners, the back beside.
    for (auto [v, greenShift, blueShift] :
         {std::tuple(0, 5, 3), std::tuple(2, 0, 0), std::tuple(4, -5, -3)}) {
        SCOPED_TRACE(v);
        const ABitmap& frame = *flat->getFrame(v);
        const int gx = 10 + greenShift, bx = 26 + blueShift;
        EXPECT_EQ(std::tuple(pixelAt(frame, gx, 5), pixelAt(frame, gx + 9, 14), pixelAt(frame, gx - 1, 5),
                             pixelAt(frame, bx, 12), pixelAt(frame, bx + 8, 19)),
                  std::tuple(kGreen, kGreen, kRed, kBlue, kRed));
    }
    EXPECT_EQ(composition.getChildCount(), 3);
}

TEST_F(CompositionTest, MainPackageIsTheOneWithDepthElseTheLargestFirstMet)
{
    AVXComposition composition;
    AVXImage* wide = solidImage(40, 30, kRed);    // 2 x 1.5 inches
    AVXImage* tall = solidImage(30, 40, kGreen);  // 1.5 x 2 inches: same sum
    ASSERT_TRUE(composition.insertChild(wide));
    ASSERT_TRUE(composition.insertChild(tall));
    EXPECT_EQ(composition.getMainViewsPackage(), wide);

    // The package with depth is the canvas however small, also while hidden.
    AVXImage* deep = imageWithDepth(8, 6, kBlue);
    deep->setObjectFlags(kObjHidden, 1);
    ASSERT_TRUE(composition.insertChild(deep));
    EXPECT_EQ(composition.getMainViewsPackage(), deep);

    // It sets the canvas, but being hidden it is not painted: the later of the two views of
    // equal depth lies on top.
    std::unique_ptr<AVXImage> flat(composition.createFlattenedViewsPackage(3, nullptr));
    ASSERT_NE(flat, nullptr) << composition.lastError();
    EXPECT_EQ(flat->getWidth(), 8);
    EXPECT_EQ(flat->getHeight(), 6);
    EXPECT_EQ(pixelAt(*flat->getFrame(1), 7, 5), kGreen);

    // Two packages with depth cannot share a canvas: no main package, no flatten, no message.
    ASSERT_TRUE(composition.insertChild(imageWithDepth(8, 6, kGrey)));
    EXPECT_EQ(composition.getMainViewsPackage(), nullptr);
    const auto before = temp.entries();
    EXPECT_EQ(composition.createFlattenedViewsPackage(3, nullptr), nullptr);
    EXPECT_EQ(temp.entries(), before);
    EXPECT_TRUE(shownTexts().empty());
}

TEST_F(CompositionTest, AViewOfAnotherResolutionIsResizedToTheCanvasGridOnACopy)
{
    // 5 x 5 pixels at 10 dpi cover 10 x 10 canvas pixels at 20 dpi.
    AVXComposition composition;
    AVXImage* back = solidImage(40, 30, kRed);
    AVXImage* coarse = solidImage(5, 5, kGreen, 10.0, 0.5, 0.5);
    ASSERT_TRUE(composition.insertChild(back));
    ASSERT_TRUE(composition.insertChild(coarse));

    std::unique_ptr<AVXImage> flat(composition.createFlattenedViewsPackage(1, nullptr));
    ASSERT_NE(flat, nullptr) << composition.lastError();
    const ABitmap& frame = *flat->getFrame(0);
    EXPECT_EQ(std::tuple(pixelAt(frame, 10, 10), pixelAt(frame, 19, 19), pixelAt(frame, 20, 19),
                         pixelAt(frame, 9, 10)),
              std::tuple(kGreen, kGreen, kRed, kRed));
    // The view in the document is untouched.
    EXPECT_EQ(coarse->getFrame(0)->getWidth(), 5);
}

TEST_F(CompositionTest, RefusedFlattenLeavesNothingBehind)
{
    AVXComposition composition;
    ASSERT_TRUE(composition.insertChild(solidImage(40, 30, kRed)));
    // Wholly right of the canvas.
    AVXImage* astray = solidImage(10, 10, kGreen, 20.0, 5.0, 0.0);
    ASSERT_TRUE(composition.insertChild(astray));
    const auto before = temp.entries();

    EXPECT_EQ(composition.createFlattenedViewsPackage(4, nullptr), nullptr);
    EXPECT_THAT(composition.lastError(), HasSubstr("outside the canvas"));
    EXPECT_EQ(temp.entries(), before);
    EXPECT_TRUE(shownTexts().empty());

    // Hanging over the edge is fine: it is clipped there.
    astray->move(-3.2, 0.0);
    std::unique_ptr<AVXImage> clipped(composition.createFlattenedViewsPackage(4, nullptr));
    ASSERT_NE(clipped, nullptr) << composition.lastError();
    EXPECT_EQ(pixelAt(*clipped->getFrame(0), 39, 0), kGreen);
    clipped.reset();

    // Only hidden views: nothing to paint.
    for (int i = 0; i < composition.getChildCount(); ++i)
        static_cast<AObject*>(composition.getChildAt(i))->setObjectFlags(kObjHidden, 1);
    EXPECT_EQ(composition.createFlattenedViewsPackage(4, nullptr), nullptr);
    EXPECT_FALSE(composition.lastError().empty());
    EXPECT_EQ(temp.entries(), before);
}

TEST_F(CompositionTest, FlattenForAPathOffersRenderSettingsUnlessQuiet)
{
    AVXComposition composition;
    ASSERT_TRUE(composition.insertChild(solidImage(40, 30, kRed, 20.0, 0.0, 0.0, 2)));
    AFilePath path(temp.str("Scene.vxv"));
    auto flatten = [&](int quiet) {
        std::unique_ptr<AVXImage> flat(composition.createFlattenedViewsPackage(path, quiet, nullptr));
        AVXProductionParams params;
        if (flat)
            flat->getProductionParams(params);
        return flat ? std::pair(flat->getNumberOfFrames(), params.m_width) : std::pair(0, 0.0);
    };
    // Quiet: the main package's views and print, nothing asked.
    EXPECT_EQ(flatten(1), std::pair(2, 2.0));
    EXPECT_THAT(user.dialogRounds(), ::testing::IsEmpty());
    // Asked: offered under the file's name; what the user enters is rendered, and Cancel renders
    // with the main package's own.
    user.addDialog(
        kRenderSettingsDialog,
        DialogScript()
            .then([](CDialog& d) { EXPECT_EQ(d.control(AFlattenOptionsDlg::kNameEdit)->text, "Scene"); })
            .type(AFlattenOptionsDlg::kNumberOfViewsEdit, "4")
            .type(AFlattenOptionsDlg::kOutputWidthEdit, "3")
            .ok());
    EXPECT_EQ(flatten(0), std::pair(4, 3.0));
    user.addDialog(kRenderSettingsDialog,
                   DialogScript().type(AFlattenOptionsDlg::kNumberOfViewsEdit, "6").cancel());
    EXPECT_EQ(flatten(0), std::pair(2, 2.0));
    EXPECT_FALSE(fs::exists(path.str()));

    // Without a main package nothing is asked.
    AVXComposition empty;
    EXPECT_EQ(empty.createFlattenedViewsPackage(path, 0, nullptr), nullptr);
    EXPECT_EQ(user.dialogRounds().size(), 2u);
}

TEST(AVXCompositionIdentity, InfoAndShapeImagesOfBothObjectKinds)
{
    unsigned short large = 0, small = 0;
    AVXComposition().getShapeImage(large, small);
    EXPECT_EQ(std::tuple(large, small, AVXComposition().getInfoString().str()),
              std::tuple(5401, 5402, "Composite View"));
    AVXImage().getShapeImage(large, small);
    EXPECT_EQ(std::tuple(large, small), std::tuple(5388, 5389));
}
