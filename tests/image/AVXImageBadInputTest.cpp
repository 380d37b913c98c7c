// What a 3D image does with input it cannot use: it says no, and leaves the caller's bitmaps,
// the image it had and the package on disk exactly as they were.
#include "image/ImageTestSupport.h"

#include "host/progress/AProgressReporter.h"
#include "support/RecordingProgress.h"

#include "doz/ViewsPackage.h"
#include "host/core/AStringArray.h"

#include <memory>

using namespace imagetest;

namespace {

std::string viewFile(const std::string& vxv, int index)
{
    vx_doz::ViewsPackage package;
    EXPECT_EQ(package.LoadPackage(vxv), 0);
    return package.GetPackagePath() + "/" + package.GetImageFileName(index);
}

}  // namespace

TEST(AVXImageBadInput, CreateRefusesListsItCannotUseAndHandsTheBitmapsBack)
{
    TestImage image;
    AObList empty, mixed = patternBitmaps(2, 8, 8), blank, maskThenPlain;
    mixed.AddTail(makeBitmap(8, 9, 2));
    blank.AddTail(new ABitmap());
    maskThenPlain.AddTail(makeTransparent(8, 8, 0, 1));
    maskThenPlain.AddTail(makeBitmap(8, 8, 1));
    for (AObList* list : {&empty, &mixed, &blank, &maskThenPlain}) {
        EXPECT_EQ(image.create(*list, nullptr), 0) << list->GetCount();
        deleteAll(*list);
    }

    // Cancelled part way: the bitmaps come back in place and unchanged.
    ARecordingProgress sink;
    AScopedProgressSink scope(&sink);
    sink.cancelAtCheck(2);
    AProgressReporter reporter(1, 1, "Creating:");
    AObList bitmaps = patternBitmaps(3, 16, 12);
    const AQuickMatrix placed = AQuickMatrix::translation(3, 4);
    for (ARoot* entry : bitmaps)
        static_cast<ABitmap*>(entry)->setMatrix(placed);
    EXPECT_EQ(image.create(bitmaps, &reporter), 0);

    EXPECT_FALSE(image.isLoaded());
    EXPECT_EQ(image.getNumberOfFrames(), 0);
    for (int i = 0; i < 3; ++i) {
        auto* bitmap = static_cast<ABitmap*>(bitmaps.GetAt(i));
        EXPECT_EQ(bitmap->getMatrix(), placed);
        std::unique_ptr<ABitmap> fresh(makeBitmap(16, 12, i));
        EXPECT_EQ(pixelsOf(*bitmap), pixelsOf(*fresh));
    }
    deleteAll(bitmaps);
}

TEST(AVXImageBadInput, FailedOrCancelledLoadKeepsTheImageAndThePackageOnDisk)
{
    TempFolder dir;
    savedImage(dir.str("Good.vxv"), 2, 12, 10);
    TestImage image;
    ASSERT_EQ(image.load(AFilePath(dir.str("Good.vxv")), nullptr, 0, 100), 1);
    const auto before = framePixels(image);

    // A view of another size than the package's.
    savedImage(dir.str("Small.vxv"), 2, 6, 5);
    fs::create_directories(dir.path() / "Mixed");
    savedImage(dir.str("Mixed/Mixed.vxv"), 2, 12, 10);
    fs::copy_file(viewFile(dir.str("Small.vxv"), 1), viewFile(dir.str("Mixed/Mixed.vxv"), 1),
                  fs::copy_options::overwrite_existing);
    // A view that cannot be read at all fails the same way (the document tests remove one).
    const auto onDisk = folderSnapshot(dir.path() / "Mixed");
    // The image keeps the package it had.
    const auto kept = [&] { return std::tuple(image.isLoaded(), image.getFilePath(), framePixels(image)); };
    const auto had = std::tuple(true, AFilePath(dir.str("Good.vxv")), before);
    EXPECT_EQ(image.load(AFilePath(dir.str("Mixed/Mixed.vxv")), nullptr, 0, 100), 0);
    EXPECT_EQ(kept(), had);
    EXPECT_EQ(folderSnapshot(dir.path() / "Mixed"), onDisk);
    TestImage fresh;
    EXPECT_EQ(fresh.load(AFilePath(dir.str("Mixed/Mixed.vxv")), nullptr, 0, 100), 0);
    EXPECT_FALSE(fresh.isLoaded());

    savedImage(dir.str("Next.vxv"), 3, 30, 50);
    ARecordingProgress sink;
    AScopedProgressSink scope(&sink);
    sink.cancelAtCheck(3);
    AProgressReporter reporter(1, 1, "Loading");
    EXPECT_EQ(image.load(AFilePath(dir.str("Next.vxv")), &reporter, 0, 100), 0);
    EXPECT_TRUE(reporter.checkCancel());
    EXPECT_EQ(kept(), had);
}

TEST(AVXImageBadInput, SavesThatCannotFinishLeaveThePackageOnDisk)
{
    TempFolder dir;
    savedImage(dir.str("Kept.vxv"), 3, 12, 10);
    TestImage image;
    ASSERT_EQ(image.load(AFilePath(dir.str("Kept.vxv")), nullptr, 0, 100), 1);
    const auto onDisk = folderSnapshot(dir.path());
    const std::vector<uint8_t> white(12 * 10 * 3, 255);
    for (int i = 0; i < 3; ++i)
        const_cast<ABitmap*>(image.getFrame(i))->writeData(ARect(0, 0, 12, 10), white.data(), -1);
    image.setModified();
    {
        ARecordingProgress sink;
        AScopedProgressSink scope(&sink);
        sink.cancelAtCheck(2);
        AProgressReporter reporter(1, 1, "Exporting: ");
        EXPECT_EQ(image.save(&reporter), 0);
    }
    EXPECT_EQ(folderSnapshot(dir.path()), onDisk);

    // A frame that no longer fits the others stops the save before any view is written.
    auto* odd = const_cast<ABitmap*>(image.getFrame(1));
    std::unique_ptr<ABitmap> keep(odd->deepDuplicate());
    ASSERT_TRUE(odd->createBitmap(7, 7, 72, 72, 24, 1, 4, 0, nullptr));
    EXPECT_EQ(image.save(nullptr), 0);
    EXPECT_EQ(folderSnapshot(dir.path()), onDisk);

    // Once it fits again, the save goes through.
    odd->deepCopy(*keep);
    ASSERT_EQ(image.save(nullptr), 1);
    EXPECT_EQ(pixelsOf(*loaded(dir.str("Kept.vxv"))->getFrame(2)), white);

    // Never saved under a name, or not loaded: there is no package of its own to write.
    TempFolder empty;
    TestImage created;
    AObList bitmaps = patternBitmaps(2, 8, 8);
    ASSERT_EQ(created.create(bitmaps, nullptr), 1);
    EXPECT_EQ(created.save(nullptr), 0);
    EXPECT_EQ(created.saveAs(AFilePath(empty.str("missing/P.vxv")), nullptr), 0);
    EXPECT_TRUE(created.getFilePath().IsEmpty());
    // Nor anything to gather into a job file.
    AFilePath job(empty.str("P.vxp"));
    EXPECT_EQ(created.saveAsVXP(job, nullptr), 0);
    AStringArray names;
    EXPECT_EQ(created.getFileNames(names), 0);
    TestImage unloaded;
    EXPECT_EQ(unloaded.save(nullptr), 0);
    EXPECT_EQ(unloaded.saveCopyAs(AFilePath(empty.str("P.vxv")), nullptr), 0);
    EXPECT_TRUE(fs::is_empty(empty.path()));
}
