// Packages that share one folder: each owns the files named after it, a save replaces the
// package by one rename of its manifest, and afterwards only this package's files that no
// manifest names are removed. Packages of the older layout ("view_0001.tif") still load.
#include "doz/DozTestSupport.h"

#include "support/DiskFullScope.h"

#include "doz/base/PackageFiles.h"
#include "doz/store/PackageFolder.h"

using namespace doztest;
using vx_doz::ViewsPackage;

namespace {

// A package of `views` pattern views starting at pattern `first`, saved flat into folder.
void saveInto(const TempFolder& scratch, const fs::path& folder, const std::string& name, int views,
              int first = 0)
{
    ViewsPackage package;
    makePackage(package, scratch.str(), "work_" + name + std::to_string(first), vx_doz::kFormatRGB, 9, 5,
                views, [&](int v, int x, int y, int c) { return patternByte(first + v, y, x, c); });
    ASSERT_EQ(package.SavePackageInto(folder.string(), name), 0) << package.GetLastErrorText();
}

void expectViews(const fs::path& vxv, int views, int first)
{
    ViewsPackage loaded;
    ASSERT_EQ(loaded.LoadPackage(vxv.string()), 0) << loaded.GetLastErrorText();
    ASSERT_EQ(loaded.GetNumberOfViews(), views);
    for (int v = 0; v < views; ++v)
        expectPattern(*loaded.GetImage(v), first + v);
}

TEST(PackageFolder, ViewFileNamesBelongToExactlyOnePackage)
{
    struct Case {
        const char* file;
        const char* package;
        int generation;  // 0: not the package's
    } cases[] = {{"Walk-g3-0001.tif", "Walk", 3},    {"Walk-g12-0040.tif.partial-77-2", "Walk", 12},
                 {"Walk-g3-0001.tif", "Walk-g3", 0}, {"Walk-g3-g1-0001.tif", "Walk-g3", 1},
                 {"Walk-g3-g1-0001.tif", "Walk", 0}, {"Walking-g1-0001.tif", "Walk", 0},
                 {"view_0001.tif", "Walk", 0},       {"Walk-gx-0001.tif", "Walk", 0},
                 {"Walk-g1-0001.png", "Walk", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(vx_doz::generationOfOwnedFile(c.file, c.package).value_or(0), c.generation)
            << c.file << " of " << c.package;
}

TEST(PackageFolder, ASaveRemovesWhatNoManifestNamesAndNothingElse)
{
    TempFolder scratch, docs;
    saveInto(scratch, docs.path(), "Walk", 3, 0);
    saveInto(scratch, docs.path(), "Run", 2, 10);
    expectViews(docs.path() / "Walk.vxv", 3, 0);
    // Leftovers of a save of Walk that was killed, and files that are not Walk's to remove.
    for (const char* name : {"Walk-g7-0001.tif", "Walk-g7-0002.tif.partial-99999-1",
                             "Walk.vxv.partial-99999-3", "Walking-g1-0001.tif", "notes.txt"})
        writeText(docs.path() / name, "x");
    // A second save of Walk, shorter, replaces only Walk's files; its generation is above every
    // one found, killed saves included.
    saveInto(scratch, docs.path(), "Walk", 1, 5);
    expectViews(docs.path() / "Walk.vxv", 1, 5);
    expectViews(docs.path() / "Run.vxv", 2, 10);
    EXPECT_EQ(docs.entries(),
              (std::set<std::string>{"Walk.vxv", "Walk-g8-0001.tif", "Run.vxv", "Run-g1-0001.tif",
                                     "Run-g1-0002.tif", "Walking-g1-0001.tif", "notes.txt"}));
}

TEST(PackageFolder, PackagesOfTheOlderLayoutLoadAndLoseOnlyFilesNoOneElseNames)
{
    TempFolder scratch, docs;
    saveInto(scratch, docs.path(), "Old", 2, 0);
    saveInto(scratch, docs.path(), "Other", 1, 4);
    // Rewrite both as the older layout named views: view_0001.tif, view_0002.tif, shared.
    std::string old = readText(docs.path() / "Old.vxv");
    std::string other = readText(docs.path() / "Other.vxv");
    auto rename = [&](std::string& text, const std::string& from, const std::string& to) {
        text.replace(text.find(from), from.size(), to);
        fs::rename(docs.path() / from, docs.path() / to);
    };
    rename(old, "Old-g1-0001.tif", "view_0001.tif");
    rename(old, "Old-g1-0002.tif", "view_0002.tif");
    fs::remove(docs.path() / "Other-g1-0001.tif");
    other.replace(other.find("Other-g1-0001.tif"), 17, "view_0002.tif");
    writeText(docs.path() / "Old.vxv", old);
    writeText(docs.path() / "Other.vxv", other);
    expectViews(docs.path() / "Old.vxv", 2, 0);

    saveInto(scratch, docs.path(), "Old", 1, 7);
    expectViews(docs.path() / "Old.vxv", 1, 7);
    // view_0001.tif was Old's alone; view_0002.tif is still named by Other's manifest.
    EXPECT_FALSE(fs::exists(docs.path() / "view_0001.tif"));
    EXPECT_TRUE(fs::exists(docs.path() / "view_0002.tif"));
}

TEST(PackageFolder, AFailedSaveLeavesTheFolderAsItWas)
{
    TempFolder scratch, docs;
    saveInto(scratch, docs.path(), "Walk", 2, 0);
    const std::set<std::string> before = docs.entries();
    ViewsPackage package;
    ASSERT_EQ(package.Create(scratch.str(), "w", vx_doz::kFormatRGB), 0);
    ASSERT_EQ(package.SetSize(9, 5), 0);
    writePattern(*package.CreateImage(nullptr), 3);
    writePattern(*package.CreateImage(nullptr), 4);
    // The second view's file is gone from the source: the copy fails half way.
    fs::remove(fs::path(package.GetPackagePath()) / package.GetImageFileName(1));
    EXPECT_NE(package.SavePackageInto(docs.str(), "Walk"), 0);
    EXPECT_EQ(docs.entries(), before);
    expectViews(docs.path() / "Walk.vxv", 2, 0);
}

// A package file that does not fit on the disk: the write fails and says so, the file it was
// to replace stays as it was and no half-written temporary is left beside it.
TEST(PackageFilesFullDisk, AWriteThatDoesNotFitFailsAndKeepsTheOldFile)
{
    TempFolder tmp;
    const fs::path manifest = tmp.path() / "P.vxv";
    writeText(manifest, "the old manifest");
    gxv::Status written;
    {
        DiskFullScope full(100);
        ASSERT_TRUE(full.active());
        written = vx_doz::writeFileAtomically(manifest, std::string(5000, 'x'));
    }
    EXPECT_FALSE(written);
    EXPECT_NE(written.reason().find("cannot write " + manifest.string()), std::string::npos)
        << written.reason();
    EXPECT_EQ(readText(manifest), "the old manifest");
    EXPECT_EQ(tmp.entries(), std::set<std::string>{"P.vxv"});
}

}  // namespace
