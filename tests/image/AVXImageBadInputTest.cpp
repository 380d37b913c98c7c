// What a 3D image does with input it cannot use: it says no, takes the caller's bitmaps as it
// would have on success, and leaves the image it had and the package on disk as they were.
#include "image/ImageTestSupport.h"

#include "host/progress/AProgressReporter.h"
#include "support/RecordingProgress.h"

#include "doz/store/ViewsPackage.h"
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

// A bitmap that counts its deletions.
template <class Base>
struct Counted : Base {
    ~Counted() override { ++deleted; }
    static inline int deleted = 0;
};

TEST(AVXImageBadInput, CreateTakesTheBitmapsAlsoWhenItFails)
{
    using Plain = Counted<ABitmap>;
    // Each list, whether the image it refuses at once keeps what it held, and the cancel poll.
    struct Case {
        const char* what;
        std::vector<ABitmap*> bitmaps;
        bool refusedAtOnce;
        int cancelAt;
    };
    const Case cases[] = {
        {"sizes differ", {makeBitmap<Plain>(8, 8, 0), makeBitmap<Plain>(8, 9, 1)}, true, 0},
        {"no pixels", {new Plain()}, true, 0},
        {"transparent, then plain",
         {makeBitmap<Counted<ATransparentBitmap>>(8, 8, 0), makeBitmap<Plain>(8, 8, 1)},
         true,
         0},
        {"cancelled while stored", {makeBitmap<Plain>(16, 12, 0), makeBitmap<Plain>(16, 12, 1)}, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestImage image;
        AObList held = patternBitmaps(2, 8, 8);
        ASSERT_EQ(image.create(held, nullptr), 1);
        Plain::deleted = Counted<ATransparentBitmap>::deleted = 0;
        AObList bitmaps;
        for (ABitmap* bitmap : c.bitmaps)
            bitmaps.AddTail(bitmap);
        ARecordingProgress sink;
        AScopedProgressSink scope(&sink);
        sink.cancelAtCheck(c.cancelAt);
        AProgressReporter reporter(1, 1, "Creating:");
        EXPECT_EQ(image.create(bitmaps, &reporter), 0);
        EXPECT_EQ(Plain::deleted + Counted<ATransparentBitmap>::deleted, int(c.bitmaps.size()));
        EXPECT_EQ(std::pair(image.isLoaded(), image.getNumberOfFrames()),
                  c.refusedAtOnce ? std::pair(true, 2) : std::pair(false, 0));
    }
    AObList empty;
    EXPECT_EQ(TestImage().create(empty, nullptr), 0);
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
