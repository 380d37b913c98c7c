// The wrapper's working copy: that it goes with the wrapper (past a removal that fails once),
// resizing, copying between wrappers, job files, and failures that must delete nothing.
#include "PackageTestSupport.h"

#include "host/core/AFilePath.h"
#include "support/CompoundFileReader.h"
#include "win/WinTypes.h"

#include <memory>

namespace {

class WrapperTest : public PackageTest {};

TEST_F(WrapperTest, ResizeRebuildsTheViewsEmptyButNeverWithoutAPackageOrWithDepth)
{
    AViewsPackageWrapper masked;
    makePackage(masked, 3, 1, vx_doz::kFormatRGBMask);
    // resizePackage returns 0 on success; the views are rebuilt in the new size and format but
    // without pixels.
    ASSERT_EQ(masked.resizePackage(12, 5), 0) << masked.getLastErrorText();
    ASSERT_EQ(masked.getNumberOfViews(), 3);
    EXPECT_EQ(std::pair(masked.getImageWidth(), masked.getImageHeight()), std::pair(12, 5));
    for (int v = 0; v < 3; ++v) {
        EXPECT_EQ(masked.getImage(v)->GetImageFormat(), vx_doz::kFormatRGBMask);
        EXPECT_FALSE(masked.getImage(v)->HasPixels());
    }
    // Pixels written after the resize are held by all three views.
    writeViews(masked, 4);
    EXPECT_TRUE(holdsPixels(masked, 3, 4));

    // A package of no views keeps its format and takes the size, still without views.
    AViewsPackageWrapper empty;
    ASSERT_EQ(empty.createPackage(vx_doz::kFormatRGBMask), 0);
    ASSERT_EQ(empty.resizePackage(7, 3), 0) << empty.getLastErrorText();
    EXPECT_EQ(std::tuple(empty.getNumberOfViews(), empty.getImageWidth(), empty.getImageHeight(),
                         empty.getPackage()->GetImageFormat()),
              std::tuple(0, 7, 3, vx_doz::kFormatRGBMask));

    AViewsPackageWrapper fresh;
    // With no package the resize fails with 1 and makes no working copy.
    EXPECT_EQ(fresh.resizePackage(10, 4), 1);
    EXPECT_FALSE(fs::exists(tmp() / fresh.getWorkingName()));

    // Handed to the wrapper below, which removes its folder when it is destroyed.
    auto* flat = new vx_doz::ViewsPackage;
    ASSERT_EQ(flat->CreateWithDepth(tmp().string(), "flat", vx_doz::kFormatRGB, kWidth, kHeight, 2, 1.0, 5.0),
              0);
    {
        AViewsPackageWrapper adopted(flat, tmp().string(), "flat");
        writeViews(adopted, 3);
        // A package with depth refuses the resize and keeps its pixels and far depth.
        EXPECT_EQ(adopted.resizePackage(10, 4), 1);
        EXPECT_TRUE(holdsPixels(adopted, 2, 3));
        EXPECT_DOUBLE_EQ(adopted.getFarDepth(), 5.0);
    }
    EXPECT_FALSE(fs::exists(tmp() / "flat")) << "an adopted package goes with its wrapper";
}

TEST_F(WrapperTest, CopiesSurviveTheDeletionOfEitherWrapper)
{
    for (bool deleteOriginal : {true, false}) {
        SCOPED_TRACE(deleteOriginal ? "original deleted" : "copy deleted");
        auto original = std::make_unique<AViewsPackageWrapper>();
        makePackage(*original, 3, 1);
        ASSERT_EQ(original->savePackageAs((docs() / "P.vxv").string()), 0);
        auto copy = std::make_unique<AViewsPackageWrapper>();
        // The copy gets a working copy of its own but the same document path, so edits to one do
        // not reach the other.
        ASSERT_EQ(copy->copyFrom(*original), 0) << copy->getLastErrorText();
        EXPECT_EQ(copy->getDocumentPath(), original->getDocumentPath());

        writeViews(*copy, 2);  // each edits its own copy
        EXPECT_TRUE(holdsPixels(*original, 3, 1));

        (deleteOriginal ? original : copy).reset();
        AViewsPackageWrapper& survivor = deleteOriginal ? *copy : *original;
        EXPECT_TRUE(holdsPixels(survivor, 3, deleteOriginal ? 2 : 1));
        writeViews(survivor, 5);
        EXPECT_EQ(survivor.savePackage(), 0) << survivor.getLastErrorText();
        EXPECT_TRUE(packageHolds(docs() / "P.vxv", 3, 5));
    }
    // Both wrappers' working copies are gone after both rounds.
    EXPECT_TRUE(listing(tmp()).empty());
}

TEST_F(WrapperTest, FailedCreationDeletesNoFiles)
{
    std::string stranger;
    {
        AViewsPackageWrapper wrapper;
        // Someone else's file sits where the working copy would go.
        stranger = (tmp() / wrapper.getWorkingName()).string();
        std::ofstream(stranger) << "not ours";
        EXPECT_NE(wrapper.createPackage(vx_doz::kFormatRGB), 0);
        EXPECT_FALSE(wrapper.hasWorkingCopy());
        EXPECT_FALSE(wrapper.getLastErrorText().empty());
    }
    // The failed creation left the planted file and its contents alone.
    EXPECT_EQ(folderSnapshot(tmp()).at(fs::path(stranger).filename().string()), "not ours");
}

TEST_F(WrapperTest, JobFileHoldsTheManifestFirstThenTheViewsOfTheWorkingCopy)
{
    AViewsPackageWrapper wrapper;
    makePackage(wrapper, 2, 1);
    const fs::path jobPath = docs() / "job.vxp";
    AFilePath job(jobPath.string());
    // createJobFile reports success with 1, unlike the methods above, which use 0.
    ASSERT_EQ(wrapper.createJobFile(job), 1) << wrapper.getLastErrorText();

    // The stream holds a 4-byte little-endian count of 3, then each name preceded by one length
    // byte: the manifest first, then the two view files.
    std::string names("\3\0\0\0", 4);
    for (const std::string& name :
         {wrapper.getWorkingName() + ".vxv", wrapper.getPackage()->GetImageFileName(0),
          wrapper.getPackage()->GetImageFileName(1)})
        names += char(name.size()) + name;
    EXPECT_EQ(CompoundFileReader(jobPath).stream({"File Names", "File Names"}), names);

    AViewsPackageWrapper never;
    AFilePath none((docs() / "none.vxp").string());
    // Without a package the job file is refused with 0 and never created.
    EXPECT_EQ(never.createJobFile(none), 0);
    EXPECT_FALSE(fs::exists(docs() / "none.vxp"));
}

// A working copy whose removal fails once is still removed.
TEST_F(WrapperTest, ReleaseGetsOverAOneOffFailure)
{
    for (WinCall kind : {WinCall::FindFirstFile, WinCall::DeleteFile, WinCall::RemoveDirectory}) {
        {
            AViewsPackageWrapper wrapper;
            makePackage(wrapper, 2, 1);
            // The chosen call fails once with a sharing violation while the wrapper is being
            // destroyed.
            WinFaultInjector::instance().arm(kind, 1, ERROR_SHARING_VIOLATION);
        }
        WinFaultInjector::instance().reset();
        // The folder is still emptied, so release gets past the single failure.
        EXPECT_TRUE(listing(tmp()).empty()) << winCallName(kind);
    }
}

}  // namespace
