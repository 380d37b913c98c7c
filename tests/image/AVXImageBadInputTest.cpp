// What a 3D image does with input it cannot use: it says no, and leaves the caller's bitmaps,
// the image it had and the package on disk exactly as they were.
#include "image/ImageTestSupport.h"

#include "host/AProgressReporter.h"
#include "host/ARecordingProgress.h"

#include "doz/ViewsPackage.h"

#include <memory>

using namespace imagetest;

namespace {

struct Snapshot {
    int frames;
    AFilePath path;
    std::vector<std::vector<uint8_t>> pixels;
};

Snapshot snapshotOf(const AVXImage& image)
{
    Snapshot s{image.getNumberOfFrames(), image.getFilePath(), {}};
    for (int i = 0; i < image.getNumberOfFrames(); ++i)
        s.pixels.push_back(pixelsOf(*image.getFrame(i)));
    return s;
}

void expectUnchanged(const AVXImage& image, const Snapshot& before)
{
    EXPECT_TRUE(image.isLoaded());
    EXPECT_EQ(image.getFilePath(), before.path);
    ASSERT_EQ(image.getNumberOfFrames(), before.frames);
    for (int i = 0; i < before.frames; ++i)
        EXPECT_EQ(pixelsOf(*image.getFrame(i)), before.pixels[size_t(i)]) << "frame " << i;
}

// A loaded image of a saved package dir/name.vxv.
std::unique_ptr<TestImage> loadedImage(const TempFolder& dir, const std::string& name, int count,
                                       int width, int height)
{
    {
        TestImage maker;
        AObList bitmaps = patternBitmaps(count, width, height);
        EXPECT_EQ(maker.create(bitmaps, nullptr), 1);
        EXPECT_EQ(maker.saveAs(AFilePath(dir.str(name + ".vxv")), nullptr), 1);
    }
    auto image = std::make_unique<TestImage>();
    EXPECT_EQ(image->load(AFilePath(dir.str(name + ".vxv")), nullptr, 0, 100), 1);
    return image;
}

std::string viewFile(const std::string& vxv, int index)
{
    vx_doz::ViewsPackage package;
    EXPECT_EQ(package.LoadPackage(vxv), 0);
    return package.GetPackagePath() + "/" + package.GetImageFileName(index);
}

}  // namespace

TEST(AVXImageBadInput, CreateRefusesListsItCannotUseAndKeepsNothing)
{
    TestImage image;
    AObList empty;
    EXPECT_EQ(image.create(empty, nullptr), 0);

    AObList mixed = patternBitmaps(2, 8, 8);
    mixed.AddTail(makeBitmap(8, 9, 2));
    EXPECT_EQ(image.create(mixed, nullptr), 0);

    AObList blank;
    blank.AddTail(new ABitmap());
    EXPECT_EQ(image.create(blank, nullptr), 0);

    AObList maskThenPlain;
    maskThenPlain.AddTail(makeTransparent(8, 8, 0, 1));
    maskThenPlain.AddTail(makeBitmap(8, 8, 1));
    EXPECT_EQ(image.create(maskThenPlain, nullptr), 0);

    EXPECT_FALSE(image.isLoaded());
    EXPECT_EQ(image.getNumberOfFrames(), 0);
    // The caller still owns every bitmap, unchanged.
    std::unique_ptr<ABitmap> fresh(makeBitmap(8, 8, 1));
    EXPECT_EQ(pixelsOf(*static_cast<ABitmap*>(mixed.GetAt(1))), pixelsOf(*fresh));
    deleteAll(mixed);
    deleteAll(blank);
    deleteAll(maskThenPlain);
}

TEST(AVXImageBadInput, CancelledCreateHandsTheBitmapsBack)
{
    ARecordingProgress sink;
    AScopedProgressSink scope(&sink);
    sink.cancelAtCheck(2);
    AProgressReporter reporter(1, 1, "Creating:");
    TestImage image;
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

TEST(AVXImageBadInput, PackageWithAViewOfAnotherSizeDoesNotReplaceTheImage)
{
    TempFolder dir;
    auto image = loadedImage(dir, "Good", 2, 12, 10);
    const Snapshot before = snapshotOf(*image);
    loadedImage(dir, "Small", 2, 6, 5);
    fs::create_directories(dir.path() / "mixed");
    {
        TestImage maker;
        AObList bitmaps = patternBitmaps(2, 12, 10);
        ASSERT_EQ(maker.create(bitmaps, nullptr), 1);
        ASSERT_EQ(maker.saveAs(AFilePath(dir.str("mixed/Mixed.vxv")), nullptr), 1);
    }
    fs::copy_file(viewFile(dir.str("Small.vxv"), 1), viewFile(dir.str("mixed/Mixed.vxv"), 1),
                  fs::copy_options::overwrite_existing);
    const auto onDisk = folderSnapshot(dir.path() / "mixed");

    EXPECT_EQ(image->load(AFilePath(dir.str("mixed/Mixed.vxv")), nullptr, 0, 100), 0);
    expectUnchanged(*image, before);
    EXPECT_EQ(folderSnapshot(dir.path() / "mixed"), onDisk);
}

TEST(AVXImageBadInput, ViewThatFailsToReadMidwayDoesNotReplaceTheImage)
{
    TempFolder dir;
    auto image = loadedImage(dir, "Good", 2, 12, 10);
    const Snapshot before = snapshotOf(*image);
    {
        // The middle view was never written: the package opens, the view cannot be read.
        vx_doz::ViewsPackage package;
        ASSERT_EQ(package.Create(dir.str(), "Holed", vx_doz::kFormatRGB), 0);
        ASSERT_EQ(package.SetSize(12, 10), 0);
        std::vector<uint8_t> row(36, 50);
        for (int v = 0; v < 3; ++v) {
            int index = 0;
            vx_doz::VxImage* view = package.CreateImage(&index);
            ASSERT_NE(view, nullptr);
            if (v == 1)
                continue;
            for (int y = 0; y < 10; ++y)
                ASSERT_EQ(view->WriteScanline(row.data(), y), 0);
            ASSERT_EQ(view->Close(), 0);
        }
    }
    const auto onDisk = folderSnapshot(dir.path() / "Holed");
    EXPECT_EQ(image->load(AFilePath(dir.str("Holed/Holed.vxv")), nullptr, 0, 100), 0);
    expectUnchanged(*image, before);
    EXPECT_EQ(folderSnapshot(dir.path() / "Holed"), onDisk);

    TestImage fresh;
    EXPECT_EQ(fresh.load(AFilePath(dir.str("Holed/Holed.vxv")), nullptr, 0, 100), 0);
    EXPECT_FALSE(fresh.isLoaded());
    EXPECT_EQ(fresh.getNumberOfFrames(), 0);
}

TEST(AVXImageBadInput, CancelledLoadKeepsWhatTheImageHad)
{
    TempFolder dir;
    auto image = loadedImage(dir, "Held", 2, 12, 10);
    const Snapshot before = snapshotOf(*image);
    loadedImage(dir, "Next", 3, 30, 50);

    ARecordingProgress sink;
    AScopedProgressSink scope(&sink);
    sink.cancelAtCheck(3);
    AProgressReporter reporter(1, 1, "Loading");
    EXPECT_EQ(image->load(AFilePath(dir.str("Next.vxv")), &reporter, 0, 100), 0);
    EXPECT_TRUE(reporter.checkCancel());
    expectUnchanged(*image, before);
}

TEST(AVXImageBadInput, CancelledOrImpossibleSavesLeaveThePackageOnDisk)
{
    TempFolder dir;
    auto image = loadedImage(dir, "Kept", 3, 12, 10);
    const auto onDisk = folderSnapshot(dir.path());
    for (int i = 0; i < 3; ++i) {
        auto* frame = const_cast<ABitmap*>(image->getFrame(i));
        std::vector<uint8_t> white(12 * 10 * 3, 255);
        frame->writeData(ARect(0, 0, 12, 10), white.data(), -1);
    }
    image->setModified();
    {
        ARecordingProgress sink;
        AScopedProgressSink scope(&sink);
        sink.cancelAtCheck(2);
        AProgressReporter reporter(1, 1, "Exporting: ");
        EXPECT_EQ(image->save(&reporter), 0);
    }
    EXPECT_EQ(folderSnapshot(dir.path()), onDisk);

    // A frame that no longer fits the others stops the save before any view is written.
    auto* odd = const_cast<ABitmap*>(image->getFrame(1));
    std::unique_ptr<ABitmap> keep(odd->deepDuplicate());
    ASSERT_TRUE(odd->createBitmap(7, 7, 72, 72, 24, 1, 4, 0, nullptr));
    EXPECT_EQ(image->save(nullptr), 0);
    EXPECT_EQ(folderSnapshot(dir.path()), onDisk);

    // Once it fits again, the save goes through.
    odd->deepCopy(*keep);
    ASSERT_EQ(image->save(nullptr), 1);
    TestImage reread;
    ASSERT_EQ(reread.load(AFilePath(dir.str("Kept.vxv")), nullptr, 0, 100), 1);
    EXPECT_EQ(pixelsOf(*reread.getFrame(2)), std::vector<uint8_t>(12 * 10 * 3, 255));
}

TEST(AVXImageBadInput, PackagesWithoutAPlaceAreNotSaved)
{
    TempFolder dir;
    TestImage image;
    AObList bitmaps = patternBitmaps(2, 8, 8);
    ASSERT_EQ(image.create(bitmaps, nullptr), 1);
    // Never saved under a name: there is no package of its own to write.
    EXPECT_EQ(image.save(nullptr), 0);
    EXPECT_EQ(image.saveAs(AFilePath(dir.str("missing/P.vxv")), nullptr), 0);
    EXPECT_FALSE(fs::exists(dir.path() / "missing"));
    EXPECT_TRUE(image.getFilePath().IsEmpty());

    TestImage unloaded;
    EXPECT_EQ(unloaded.save(nullptr), 0);
    EXPECT_EQ(unloaded.saveCopyAs(AFilePath(dir.str("P.vxv")), nullptr), 0);
    EXPECT_TRUE(fs::is_empty(dir.path()));
}
