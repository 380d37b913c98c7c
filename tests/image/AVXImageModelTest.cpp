// The 3D image as the host sees it: what an unloaded image allows, the current frame, drawing
// the right raster, frames staying on the image's matrix and the bitmaps raster operations reach.
#include "image/ImageTestSupport.h"

#include "host/model/ADevice.h"
#include "host/model/ADrawInfo.h"
#include "host/model/ADatabase.h"
#include "host/model/ADocument.h"
#include "host/model/AMask.h"
#include "host/model/APathShape.h"
#include "host/model/APen.h"
#include "host/model/AResult.h"

#include "pxrl/HTOBitmap.h"

#include <memory>

using namespace imagetest;

namespace {

// Remembers which raster was drawn.
class RecordingDevice : public ADevice {
public:
    int getWidth() const override { return 100; }
    int getHeight() const override { return 100; }
    int drawRaster(const HTOBitmap& raster, const HTOBitmap* mask, const AQuickMatrix&) override
    {
        drawn = &raster;
        drawnMask = mask;
        return 1;
    }
    void Fill(unsigned char, unsigned char, unsigned char) override {}

    const HTOBitmap* drawn = nullptr;
    const HTOBitmap* drawnMask = nullptr;
};

// A loaded image of count transparent frames of 8 x 6.
std::unique_ptr<TestImage> maskedImage(int count)
{
    auto image = std::make_unique<TestImage>();
    AObList list;
    for (int i = 0; i < count; ++i)
        list.AddTail(makeTransparent(8, 6, i, 0x80));
    EXPECT_EQ(image->create(list, nullptr), 1);
    return image;
}

}  // namespace

TEST(AVXImageModel, UnloadedImageOffersNothingToDrawOrTransformAndIsNamedAfterItsPackage)
{
    TestImage image;
    // New: nothing loaded, and nothing yet written anywhere.
    EXPECT_TRUE(!image.isLoaded() && image.isModified() && image.getNumberOfFrames() == 0);
    EXPECT_TRUE(image.getFrame(0) == nullptr && image.getFinalHTOBmp() == nullptr);
    // Nothing may rotate, skew, outline or retouch an image without a package.
    EXPECT_EQ(image.getObjectCaps() & (0x40000u | 0x10000u | 0x800u | 0x1000u), 0u);
    RecordingDevice device;
    ADrawInfo screen(ADrawInfo::kScreen, nullptr, 0);
    EXPECT_EQ(image.draw(&device, &screen), 0);
    AObList untouched;
    untouched.AddTail(&image);
    image.getBmpList(untouched);
    EXPECT_EQ(untouched.GetCount(), 1);

    image.makeName(AFilePath("/work/packages/Street Scene.vxv"));
    EXPECT_EQ(image.getInfoString(), "View Package (Street Scene)");
}

TEST(AVXImageModel, CurrentFrameIsDrawnWithItsMaskOnScreenAndInOutputAndFollowsValidIndicesOnly)
{
    auto image = maskedImage(3);
    // A made package's pixels may be edited.
    EXPECT_TRUE(image->hasObjectCap(kCapEditPixels));
    image->setCurrentFrame(1);
    image->setCurrentFrame(-1);
    image->setCurrentFrame(3);
    EXPECT_EQ(image->getCurrentFrame(), 1);
    auto* frame = dynamic_cast<const ATransparentBitmap*>(image->getFrame(1));
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(image->getFinalHTOBmp(), frame->getFinalHTOBmp());

    RecordingDevice device;
    ADrawInfo screen(ADrawInfo::kScreen, nullptr, 0);
    EXPECT_EQ(image->draw(&device, &screen), 1);
    const std::pair<const HTOBitmap*, const HTOBitmap*> drawnFrame(frame->getFinalHTOBmp(),
                                                                   frame->getMaskBitmap()->getFinalHTOBmp());
    EXPECT_EQ(std::pair(device.drawn, device.drawnMask), drawnFrame);
    // Output draws the image's own raster, which must keep the frame's mask.
    device = RecordingDevice();
    ADrawInfo output(ADrawInfo::kOutput, nullptr, 0);
    EXPECT_EQ(image->draw(&device, &output), 1);
    EXPECT_EQ(std::pair(device.drawn, device.drawnMask), drawnFrame);
    image->setObjectFlags(kObjHidden, 1);
    device.drawn = nullptr;
    EXPECT_EQ(image->draw(&device, &screen), 1);
    EXPECT_EQ(device.drawn, nullptr);

    // Raster operations reach the current frame first, then the others in order.
    AObList list;
    image->getBmpList(list);
    EXPECT_EQ(list.GetCount(), 1);
    image->setApplyToAll(1);
    image->getBmpList(list);
    ASSERT_EQ(list.GetCount(), 3);
    EXPECT_EQ(std::tuple(list.GetAt(0), list.GetAt(1), list.GetAt(2)),
              std::tuple(image->getFrame(1), image->getFrame(0), image->getFrame(2)));
}

TEST(AVXImageModel, TransformsKeepEveryFrameAndMaskOnTheImageMatrix)
{
    auto image = maskedImage(3);
    auto expectAligned = [&](const char* after) {
        SCOPED_TRACE(after);
        for (int i = 0; i < image->getNumberOfFrames(); ++i) {
            auto* frame = dynamic_cast<const ATransparentBitmap*>(image->getFrame(i));
            ASSERT_NE(frame, nullptr);
            EXPECT_EQ(frame->getMatrix(), image->getMatrix()) << "frame " << i;
            EXPECT_EQ(frame->getMaskBitmap()->getMatrix(), image->getMatrix()) << "mask " << i;
            EXPECT_FALSE(frame->hasObjectFlag(kObjOwnMatrix));
        }
    };

    EXPECT_EQ(image->move(10, 5), 1);
    expectAligned("move");
    // Print marks need a quarter inch around the image on every side.
    const AFRect box = image->getBoundingBox(), final = image->getFinalBoundingBox();
    EXPECT_EQ(final, AFRect(box.left - 0.25, box.top - 0.25, box.right + 0.25, box.bottom + 0.25));
    EXPECT_EQ(image->scale(AFPoint(1, 1), 2.0, 0.5), 1);
    expectAligned("scale");
    EXPECT_EQ(image->applyMatrix(AQuickMatrix::rotation(0.3)), 1);
    expectAligned("applyMatrix");

    // A frame that drifted (its own matrix) is brought back.
    auto* drifting = const_cast<ABitmap*>(image->getFrame(1));
    drifting->setMatrix(AQuickMatrix::translation(-4, 4));
    drifting->setObjectFlags(kObjOwnMatrix, 1);
    image->updateFramesMatrices();
    expectAligned("update");
}

TEST(AVXImageModel, RenderResultIsTheFirstFrameClippedByABlackOutline)
{
    // A framed image in a document, and a frameless one in none: black pen and brush either
    // way, and the frameless image clips a duplicate of itself.
    struct Case {
        const char* what;
        int frames;
        bool inDocument;
    };
    for (const Case& c : {Case{"framed, in a document", 2, true}, Case{"frameless, alone", 0, false}}) {
        SCOPED_TRACE(c.what);
        ADocument doc;
        auto image = c.frames ? maskedImage(c.frames) : std::make_unique<TestImage>();
        TestImage* raw = image.get();
        if (c.inDocument)
            ASSERT_EQ(doc.getDatabase()->insertChild(image.release()), 1);
        raw->move(2.0, 1.0);

        std::unique_ptr<AResult> result(raw->getNewResult());
        ASSERT_NE(result, nullptr);
        ASSERT_EQ(result->GetCount(), 1);
        auto* mask = dynamic_cast<AMask*>(result->getObjects().GetHead());
        ASSERT_NE(mask, nullptr);
        ASSERT_EQ(mask->getChildCount(), 2);

        auto* content = dynamic_cast<ABitmap*>(mask->getChildAt(0));
        ASSERT_NE(content, nullptr);
        if (c.frames) {
            EXPECT_NE(content, raw->getFrame(0));
            EXPECT_EQ(pixelsOf(*content), pixelsOf(*raw->getFrame(0)));
        } else {
            EXPECT_EQ(content->getClassName(), "AVXImage");
        }

        auto* path = dynamic_cast<APathShape*>(mask->getClipPath());
        ASSERT_NE(path, nullptr);
        EXPECT_EQ(path->getBoundingBox(), raw->getBoundingBox());
        ASSERT_TRUE(path->getPen() && path->getBrush());
        EXPECT_TRUE(path->getPen()->getColor() == ARGBColor{} && path->getBrush()->getColor() == ARGBColor{});
        const APen& pen = *path->getPen();
        EXPECT_EQ(
            std::tuple(pen.getWidth(), pen.getStyle(), pen.getCap(), pen.getJoin(), pen.getMiterLimit()),
            std::tuple(0.0, 0, int(APen::kSquareCap), int(APen::kRoundJoin), 4.0));
        // The black is the document's own colour entry, used by one registered brush.
        ASSERT_EQ(doc.getColors().size(), c.inDocument ? 1u : 0u);
        if (c.inDocument)
            EXPECT_EQ(doc.getColors()[0]->getColor(), ARGBColor{});
        EXPECT_EQ(doc.getBrushCount(), c.inDocument ? 1 : 0);
        if (!c.inDocument)
            image.reset();
    }
}
