// The 3D image as the host sees it: identity and defaults, the current frame, drawing the right
// raster, frames staying on the image's matrix, the bitmaps raster operations reach, and the
// object read back from an archive by class name.
#include "image/ImageTestSupport.h"

#include "plugin/APlugInExportList.h"
#include "plugin/VxArchiveOperators.h"

#include "host/AArchive.h"
#include "host/AByteStream.h"
#include "host/AClassRegistry.h"
#include "host/ADevice.h"
#include "host/ADrawInfo.h"
#include "host/AHostClasses.h"
#include "host/AStringArray.h"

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

TEST(AVXImageModel, NewImageIsUnloadedAndReportsItsClass)
{
    TestImage image;
    EXPECT_TRUE(image.isModified());
    EXPECT_FALSE(image.isLoaded());
    EXPECT_EQ(image.getPackageType(), 0);
    EXPECT_EQ(image.getNumberOfFrames(), 0);
    EXPECT_EQ(image.getFrame(0), nullptr);
    EXPECT_EQ(image.getFinalHTOBmp(), nullptr);
    EXPECT_EQ(image.getClassName(), "AVXImage");
    EXPECT_EQ(&image.getClassName(), &AVXImage::stgetClassName());
    EXPECT_EQ(image.getVersion(), 70);
    EXPECT_EQ(image.getDisplayNameID(), 12408u);
    EXPECT_EQ(image.getDisplayIconID(), 5388u);
    // Nothing may rotate, skew, outline or retouch an image without a package.
    EXPECT_EQ(image.getObjectCaps() & (0x40000u | 0x10000u | 0x800u | 0x1000u), 0u);

    image.setDepth(1.5);
    image.destroy();
    EXPECT_EQ(image.getDepth(), 1.5);
    EXPECT_TRUE(image.getFilePath().IsEmpty());

    AStringArray names;
    EXPECT_EQ(image.getFileNames(names), 0);
    EXPECT_TRUE(names.IsEmpty());
}

TEST(AVXImageModel, InfoStringNamesTheObjectAfterItsPackage)
{
    TestImage image;
    image.makeName(AFilePath("/work/packages/Street Scene.vxv"));
    EXPECT_EQ(image.getName(), "Street Scene");
    EXPECT_EQ(image.getInfoString(), "View Package (Street Scene)");
}

TEST(AVXImageModel, CurrentFrameFollowsValidIndicesOnly)
{
    auto image = maskedImage(3);
    EXPECT_EQ(image->getCurrentFrame(), 0);
    image->setCurrentFrame(2);
    EXPECT_EQ(image->getCurrentFrame(), 2);
    EXPECT_EQ(image->getFinalHTOBmp(), image->getFrame(2)->getFinalHTOBmp());
    image->setCurrentFrame(-1);
    image->setCurrentFrame(3);
    EXPECT_EQ(image->getCurrentFrame(), 2);
    EXPECT_EQ(image->getFinalHTOBmp(), image->getFrame(2)->getFinalHTOBmp());
    EXPECT_EQ(image->getFrame(3), nullptr);
    // A plain package created from bitmaps has no depth of its own.
    image->setDepth(-3.0);
    EXPECT_EQ(image->getNearDepth(), -3.0);
    EXPECT_EQ(image->getFarDepth(), -3.0);
}

TEST(AVXImageModel, DrawsTheCurrentFrameWithItsMask)
{
    auto image = maskedImage(2);
    image->setCurrentFrame(1);
    RecordingDevice device;
    ADrawInfo screen(ADrawInfo::kScreen, nullptr, 0);
    EXPECT_EQ(image->draw(&device, &screen), 1);
    auto* frame = dynamic_cast<const ATransparentBitmap*>(image->getFrame(1));
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(device.drawn, frame->getFinalHTOBmp());
    EXPECT_EQ(device.drawnMask, frame->getMaskBitmap()->getFinalHTOBmp());

    image->setObjectFlags(kObjHidden, 1);
    device.drawn = nullptr;
    EXPECT_EQ(image->draw(&device, &screen), 1);
    EXPECT_EQ(device.drawn, nullptr);

    TestImage unloaded;
    EXPECT_EQ(unloaded.draw(&device, &screen), 0);
}

TEST(AVXImageModel, TransformsKeepEveryFrameAndMaskOnTheImageMatrix)
{
    auto image = maskedImage(3);
    auto expectAligned = [&](const char* after) {
        for (int i = 0; i < image->getNumberOfFrames(); ++i) {
            auto* frame = dynamic_cast<const ATransparentBitmap*>(image->getFrame(i));
            ASSERT_NE(frame, nullptr);
            EXPECT_EQ(frame->getMatrix(), image->getMatrix()) << after << ", frame " << i;
            EXPECT_EQ(frame->getMaskBitmap()->getMatrix(), image->getMatrix()) << after << ", mask " << i;
            EXPECT_FALSE(frame->hasObjectFlag(kObjOwnMatrix)) << after;
            EXPECT_EQ(frame->getBoundingBox(), image->getBoundingBox()) << after;
        }
    };

    EXPECT_EQ(image->move(10, 5), 1);
    EXPECT_EQ(image->getMatrix().e, 10);
    expectAligned("move");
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

TEST(AVXImageModel, RasterOperationsReachTheCurrentFrameFirst)
{
    auto image = maskedImage(3);
    image->setCurrentFrame(1);
    AObList list;
    image->getBmpList(list);
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.GetAt(0), image->getFrame(1));

    image->setApplyToAll(1);
    image->getBmpList(list);
    ASSERT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.GetAt(0), image->getFrame(1));
    EXPECT_EQ(list.GetAt(1), image->getFrame(0));
    EXPECT_EQ(list.GetAt(2), image->getFrame(2));

    TestImage unloaded;
    AObList untouched;
    untouched.AddTail(image.get());
    unloaded.getBmpList(untouched);
    ASSERT_EQ(untouched.GetCount(), 1);
    EXPECT_EQ(untouched.GetAt(0), image.get());
}

TEST(AVXImageModel, ArchiveReadGivesImagesByClassNameAndNothingElse)
{
    registerHostClasses();
    ASSERT_EQ(AClassRegistry::registerExportList(APlugInExportGetList()), 1);

    // A saved image, so that its record names a package that is there to read back.
    TempFolder dir;
    TestImage saved;
    AObList bitmaps = patternBitmaps(2, 6, 4);
    ASSERT_EQ(saved.create(bitmaps, nullptr), 1);
    ASSERT_EQ(saved.saveAs(AFilePath(dir.str("Stored.vxv")), nullptr), 1);

    AByteStream stream;
    {
        AArchive out(stream, AArchive::store);
        AVXImage& image = saved;
        ABitmap bitmap;
        out.arcaWriteObject(&image);
        out.arcaWriteObject(&bitmap);
        out.arcaWriteObject(nullptr);
        ASSERT_TRUE(out.close());
    }
    AArchive in(stream, AArchive::load);
    AVXImage* image = nullptr;
    in >> image;
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getClassName(), "AVXImage");
    delete image;

    // A record of another class is not handed out as a 3D image.
    AVXImage* other = reinterpret_cast<AVXImage*>(&stream);
    in >> other;
    EXPECT_EQ(other, nullptr);
    AVXImage* none = reinterpret_cast<AVXImage*>(&stream);
    in >> none;
    EXPECT_EQ(none, nullptr);
    EXPECT_TRUE(in.good());

    AClassRegistry::unregisterExportList(APlugInExportGetList());
}
