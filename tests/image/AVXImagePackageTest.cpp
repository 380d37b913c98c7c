// A 3D image's package on its way to disk and back: every frame keeps its pixels through
// create, save, load and copy, in both pixel formats; the saves touch only what they should.
#include "image/ImageTestSupport.h"

#include "package/AViewsPackageWrapper.h"
#include "raster/ResizeBitmap.h"

#include "host/core/AStringArray.h"
#include "host/progress/AProgressReporter.h"
#include "support/RecordingProgress.h"

#include "doz/store/ViewsPackage.h"

#include "pxrl/HTOBitmap.h"

#include <memory>

using namespace imagetest;

TEST(AVXImagePackage, CopiesKeepAWorkingCopyOfTheirOwnAndUnchangedSavesWriteNothing)
{
    TempFolder dir;
    auto made = savedImage(dir.str("Walk.vxv"), 3);
    // The image prints at the package's production width (20 inches by default).
    EXPECT_FLOAT_EQ(float(made->getFrame(2)->getXDPI()), 24 / 20.0f);
    auto first = loaded(dir.str("Walk.vxv"));
    TestImage copy;
    ASSERT_EQ(copy.deepCopy(*first), 1);
    EXPECT_EQ(framePixels(*first), framePixels(copy));
    // The original goes, the copy still saves.
    first->destroy();
    // An unchanged image's save writes nothing, so the copy is marked modified to make it write
    // the package again.
    copy.setModified();
    EXPECT_EQ(copy.save(nullptr), 1);
    auto again = loaded(dir.str("Walk.vxv"));
    // The copy wrote the same pixels the first save did, even with the image it copied destroyed.
    EXPECT_EQ(framePixels(*made), framePixels(*again));
    const auto before = folderSnapshot(dir.path());
    EXPECT_EQ(again->save(nullptr), 1);
    // A save of an image loaded and left unchanged leaves every file in the folder byte for byte
    // as it was.
    EXPECT_EQ(folderSnapshot(dir.path()), before);
    AStringArray names;
    ASSERT_EQ(again->getFileNames(names), 1);
    // Four names for a package of three frames: the .vxv and one file a view.
    EXPECT_EQ(names.GetSize(), 4);
}

TEST(AVXImagePackage, LoadReportsThePackageThenEachViewWithinItsShare)
{
    TempFolder dir;
    // The package sits in a folder of its own, so getVXVFolder can be checked against that folder.
    fs::create_directories(dir.path() / "Walk");
    savedImage(dir.str("Walk/Walk.vxv"), 3);
    ARecordingProgress sink;
    AScopedProgressSink scope(&sink);
    AProgressReporter reporter(1, 1, "Loading");
    TestImage image;
    // From 10 over 60: the package's files take the first tenth (a quarter of it once read),
    // each view a third of the rest.
    ASSERT_EQ(image.load(AFilePath(dir.str("Walk/Walk.vxv")), &reporter, 10, 60), 1);
    // Trace: the files' tenth of 60 is 6, so they run from 10 to 16, and a quarter of it (1.5)
    // gives 11. The remaining 54 split into 18 per view gives 34, 52 and 70.
    EXPECT_EQ(sink.percentages(), (std::vector<int>{10, 11, 16, 16, 34, 52, 70}));
    EXPECT_EQ(image.getVXVFolder(), AFilePath(dir.str("Walk")));
}

TEST(AVXImagePackage, MaskByteTravelsThroughItsOwnBitmap)
{
    TempFolder dir;
    TestImage made;
    AObList list;
    list.AddTail(makeTransparent(10, 7, 0, 0x80));
    list.AddTail(makeTransparent(10, 7, 1, 0x80));
    ASSERT_EQ(made.create(list, nullptr), 1);
    ASSERT_EQ(made.saveAs(AFilePath(dir.str("Masked.vxv")), nullptr), 1);

    // On disk: 4 bytes a pixel, the colour unchanged and the mask byte last.
    vx_doz::ViewsPackage package;
    // The package library returns 0 on success, where the image's own calls return 1.
    ASSERT_EQ(package.LoadPackage(dir.str("Masked.vxv")), 0);
    vx_doz::VxImage* view = package.GetImage(1);
    EXPECT_EQ(view->GetImageFormat(), vx_doz::kFormatRGBMask);
    std::vector<uint8_t> row(size_t(view->GetScanlineSize()));
    EXPECT_EQ(view->ReadScanline(row.data(), 3), 0);
    view->Close();
    // 40 bytes: 10 pixels at 4 bytes each.
    ASSERT_EQ(row.size(), 40u);
    // Pixel 6 starts at byte 24 (6 × 4). Bytes 0 and 2 keep the frame's colour, and byte 3 holds
    // the mask value 0x80.
    EXPECT_EQ(std::tuple(row[4 * 6 + 0], row[4 * 6 + 2], row[4 * 6 + 3]),
              std::tuple(patternByte(1, 3, 6, 0), patternByte(1, 3, 6, 2), 0x80));

    auto back = loaded(dir.str("Masked.vxv"));
    auto* frame = dynamic_cast<const ATransparentBitmap*>(back->getFrame(1));
    ASSERT_NE(frame, nullptr);
    // Loaded back, the fourth byte becomes a mask bitmap of its own.
    EXPECT_EQ(frame->getMaskBitmap()->getFinalHTOBmp()->type(), BI_MASK);
}

TEST(AVXImagePackage, GreyFramesAreStoredAsColour)
{
    TestImage image;
    auto* grey = new ABitmap();
    ASSERT_TRUE(grey->createBitmap(5, 4, 72, 72, 8, 1, 2, 0, nullptr));
    // 20 bytes: one byte for each of the 5 × 4 pixels.
    std::vector<uint8_t> value(20, 77);
    grey->writeData(ARect(0, 0, 5, 4), value.data(), -1);
    AObList list;
    list.AddTail(grey);
    ASSERT_EQ(image.create(list, nullptr), 1);
    vx_doz::VxImage* view = image.getWrapper()->getImage(0);
    std::vector<uint8_t> row(size_t(view->GetScanlineSize()));
    ASSERT_EQ(view->ReadScanline(row.data(), 2), 0);
    view->Close();
    // 15 bytes: 5 pixels at 3 bytes, each channel repeating the grey value 77.
    EXPECT_EQ(row, std::vector<uint8_t>(15, 77));
}

TEST(AVXImagePackage, ResizedFramesRebuildThePackageAtTheirSize)
{
    TempFolder dir;
    auto image = savedImage(dir.str("Big.vxv"), 3, 40, 30);
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(resizeBitmap(const_cast<ABitmap*>(image->getFrame(i)), 20, 15, 1), 1);
    // The resize alone does not mark the image, so without this the save would write nothing.
    image->setModified();
    ASSERT_EQ(image->save(nullptr), 1);

    auto reread = loaded(dir.str("Big.vxv"));
    EXPECT_EQ(std::pair(reread->getWrapper()->getImageWidth(), reread->getWrapper()->getImageHeight()),
              std::pair(20, 15));
    EXPECT_EQ(framePixels(*image), framePixels(*reread));
}

TEST(AVXImagePackage, DepthPackagesKeepTheirFramesAndReportDepthNegated)
{
    TempFolder dir;
    {
        vx_doz::ViewsPackage package;
        // Six by four pixels, two views, and near and far depths of 2.5 and -1.0. The image must
        // report these as -2.5 and 1.0.
        ASSERT_EQ(package.CreateWithDepth(dir.str(), "Deep", vx_doz::kFormatRGB, 6, 4, 2, 2.5, -1.0), 0);
        // 18 bytes: one scanline of 6 pixels at 3 bytes each.
        std::vector<uint8_t> row(18, 9);
        for (int v = 0; v < 2; ++v) {
            vx_doz::VxImage* view = package.GetImage(v);
            for (int y = 0; y < 4; ++y)
                ASSERT_EQ(view->WriteScanline(row.data(), y), 0);
            ASSERT_EQ(view->Close(), 0);
        }
    }
    TestImage image;
    ASSERT_EQ(image.load(AFilePath(dir.str("Deep/Deep.vxv")), nullptr, 0, 100), 1);
    EXPECT_EQ(std::tuple(image.getPackageType(), image.hasObjectCap(kCapEditPixels) != 0,
                         image.getNearDepth(), image.getFarDepth()),
              std::tuple(AVXImage::kPackageWithDepth, false, -2.5, 1.0));
    // 72 bytes: 6 × 4 pixels at 3 bytes each, all 9.
    EXPECT_EQ(pixelsOf(*image.getFrame(1)), std::vector<uint8_t>(72, 9));

    // Its number of frames never changes: no insertion, no removal, no store with a frame less.
    std::unique_ptr<ABitmap> frame(makeBitmap(6, 4, 1));
    EXPECT_EQ(std::tuple(image.insertFrame(frame.get(), 0), image.onInsertFrame(frame.get(), 0),
                         image.onDeleteFrame(0)),
              std::tuple(0, 0, 0));
    EXPECT_EQ(image.getNumberOfFrames(), 2);
    // The frame is taken from the list directly, past the refusing calls, leaving one frame where
    // the package has two.
    delete static_cast<ABitmap*>(image.frames().RemoveTail());
    // Frame 0 is still valid after the removal, so storing reaches the frame count check.
    image.setCurrentFrame(0);
    image.setModified();
    EXPECT_EQ(image.storeImages(image.getWrapper(), nullptr), 0);
}
