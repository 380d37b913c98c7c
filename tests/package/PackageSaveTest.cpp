// Saving the working copy as a document package: where the files go, which path a later save uses,
// and the targets that must be refused before anything is written (the package's own working copy,
// names the file system refuses, missing folders). What of the folder a save keeps is the library's test.
#include "PackageTestSupport.h"

#include "support/DiskFullScope.h"
#include "win/WinFileLock.h"

#include <cstdlib>

namespace {

class SaveTest : public PackageTest {};

TEST_F(SaveTest, SavePutsTheManifestAndViewsDirectlyIntoTheTargetFolder)
{
    fs::create_directories(docs() / "A");
    fs::create_directories(docs() / "B");
    // Staging folders an earlier version left: this package's goes with the save, another's stays.
    fs::create_directories(docs() / "A" / "_vx1F.tmp" / "P");
    fs::create_directories(docs() / "A" / "_vx2A.tmp" / "Other");
    {
        AViewsPackageWrapper wrapper;
        makePackage(wrapper, 3, 1);
        const fs::path path = docs() / "A" / "P.vxv";
        ASSERT_EQ(wrapper.savePackageAs(path.string()), 0) << wrapper.getLastErrorText();
        EXPECT_EQ(wrapper.getDocumentPath(), path.string());
        EXPECT_EQ(listing(docs() / "A"),
                  (std::set<std::string>{"P.vxv", "_vx2A.tmp", wrapper.getImageFileName(0),
                                         wrapper.getImageFileName(1), wrapper.getImageFileName(2)}));
        EXPECT_TRUE(packageHolds(path, 3, 1));

        // Windows-form separators name the same places.
        ASSERT_EQ(wrapper.savePackageAs((docs() / "B").string() + "\\Q.vxv"), 0)
            << wrapper.getLastErrorText();
        EXPECT_TRUE(packageHolds(docs() / "B" / "Q.vxv", 3, 1));
        EXPECT_EQ(fs::path(wrapper.getPackage()->GetPackagePath()), tmp() / wrapper.getWorkingName());
    }
    EXPECT_TRUE(listing(tmp()).empty());
}

TEST_F(SaveTest, ASecondSaverWaitsForTheLockAndThenFailsWithAReason)
{
    const fs::path path = docs() / "P.vxv";
    savedPackage(path, 2, 1);
    const auto before = folderSnapshot(docs());
    WinFileLock other;
    const gxv::Status locked = other.acquire((docs() / "P.vxv.lock").string(), 0);
    ASSERT_TRUE(locked) << locked.reason();
    setenv("GXV_PACKAGE_LOCK_WAIT_MS", "50", 1);
    AViewsPackageWrapper wrapper;
    makePackage(wrapper, 2, 3);
    EXPECT_NE(wrapper.savePackageAs(path.string()), 0);
    unsetenv("GXV_PACKAGE_LOCK_WAIT_MS");
    EXPECT_NE(wrapper.getLastErrorText().find("another program is saving it"), std::string::npos)
        << wrapper.getLastErrorText();
    other.release();
    EXPECT_EQ(folderSnapshot(docs()), before);
    // Once the other program is done, the save goes through and leaves no lock file.
    ASSERT_EQ(wrapper.savePackageAs(path.string()), 0) << wrapper.getLastErrorText();
    EXPECT_TRUE(packageHolds(path, 2, 3));
    EXPECT_EQ(listing(docs()).size(), 3u);
}

TEST_F(SaveTest, SavingOverItselfOrIntoItsParentKeepsThePackage)
{
    const fs::path inner = docs() / "A" / "P" / "P.vxv";
    savedPackage(inner, 3, 1);
    {
        AViewsPackageWrapper wrapper;
        ASSERT_EQ(wrapper.loadPackage(inner.string()), 0);
        writeViews(wrapper, 2);
        ASSERT_EQ(wrapper.savePackage(), 0) << wrapper.getLastErrorText();
        EXPECT_TRUE(packageHolds(inner, 3, 2));
        EXPECT_EQ(listing(docs() / "A" / "P").size(), 4u);

        const auto innerFiles = folderSnapshot(docs() / "A" / "P");
        writeViews(wrapper, 3);
        const fs::path outer = docs() / "A" / "P.vxv";
        ASSERT_EQ(wrapper.savePackageAs(outer.string()), 0) << wrapper.getLastErrorText();
        EXPECT_EQ(folderSnapshot(docs() / "A" / "P"), innerFiles);
        EXPECT_TRUE(packageHolds(outer, 3, 3));
        EXPECT_FALSE(hasStagingLeftovers(docs() / "A"));
    }
    EXPECT_TRUE(listing(tmp()).empty());
}

TEST_F(SaveTest, UnsafeTargetsAreRefusedBeforeAnythingIsWritten)
{
    fs::create_directories(docs() / "A");
    AViewsPackageWrapper wrapper;
    makePackage(wrapper, 1, 1);
    const std::string folder = docs().string();
    const std::pair<std::string, const char*> cases[] = {
        {wrapper.getWorkingVXVPath(), "working copy"},
        {(tmp() / wrapper.getWorkingName() / "Other.vxv").string(), "working copy"},
        {"", "no package path"},
        {folder + "/P<1.vxv", "'<'"},
        {folder + "/what?.vxv", "'?'"},
        {folder + "/A/../P.vxv", "\"..\""},
        {folder + std::string("/P\0X.vxv", 8), "NUL"},
        {folder + "/P\tX.vxv", "control character"},
        {folder + "/lpt1.vxv", "device"},
        {folder + "/P..vxv", "ends in a dot"},
        {folder + "/.vxv", "empty"},
        {folder + "/P.txt", ".vxv"},
        {folder + "/missing/P.vxv", "does not exist"},
    };
    const auto docsBefore = folderSnapshot(docs());
    const auto tmpBefore = folderSnapshot(tmp());
    for (const auto& [path, reason] : cases) {
        EXPECT_NE(wrapper.savePackageAs(path), 0) << path;
        EXPECT_NE(wrapper.getLastErrorText().find(reason), std::string::npos)
            << path << ": " << wrapper.getLastErrorText();
    }
    EXPECT_NE(wrapper.savePackage(), 0) << "a created package has no place of its own yet";
    EXPECT_EQ(folderSnapshot(docs()), docsBefore);
    EXPECT_EQ(folderSnapshot(tmp()), tmpBefore);
    EXPECT_TRUE(wrapper.getDocumentPath().empty());
    EXPECT_TRUE(holdsPixels(wrapper, 1, 1));
}

// Print settings changed on the library's package and not yet written anywhere belong to the
// package as much as its pixels: a save, a failed save and a copy all keep them.
TEST_F(SaveTest, PrintSettingsChangedOnlyInMemorySurviveSavesAndCopies)
{
    fs::create_directories(docs() / "A");
    AViewsPackageWrapper wrapper;
    makePackage(wrapper, 2, 1);
    auto widthOf = [](AViewsPackageWrapper& w) { return w.getProductionParams()->GetWidthInches(); };
    wrapper.getProductionParams()->SetWidthInches(3.5f);
    wrapper.getProductionParams()->SetLpi(62.5f);
    const fs::path path = docs() / "A" / "P.vxv";
    ASSERT_EQ(wrapper.savePackageAs(path.string()), 0) << wrapper.getLastErrorText();
    EXPECT_EQ(widthOf(wrapper), 3.5f);
    EXPECT_EQ(wrapper.getProductionParams()->GetLpi(), 62.5f);
    {
        AViewsPackageWrapper reader;
        ASSERT_EQ(reader.loadPackage(path.string()), 0) << reader.getLastErrorText();
        EXPECT_EQ(widthOf(reader), 3.5f);
    }

    wrapper.getProductionParams()->SetWidthInches(4.5f);
    {
        DiskFullScope full(64);
        ASSERT_TRUE(full.active());
        EXPECT_NE(wrapper.savePackage(), 0);
        // The library's own reason reaches the message.
        EXPECT_NE(wrapper.getLastErrorText().find("too large"), std::string::npos)
            << wrapper.getLastErrorText();
    }
    EXPECT_EQ(widthOf(wrapper), 4.5f);

    AViewsPackageWrapper copy;
    ASSERT_EQ(copy.copyFrom(wrapper), 0) << copy.getLastErrorText();
    EXPECT_EQ(widthOf(copy), 4.5f);
    EXPECT_EQ(widthOf(wrapper), 4.5f);
}

}  // namespace
