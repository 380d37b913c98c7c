// Where the working copy cannot have second names for the package's view files (another file
// system), opening it must copy no pixels, and saving must still give the right package.
#include "doz/DozTestSupport.h"

#include "doz/base/PackageFiles.h"

using namespace doztest;

namespace {

// Regular files (not links) directly in `folder` whose names end in ".tif".
int viewFilesIn(const fs::path& folder)
{
    int count = 0;
    for (const auto& entry : fs::directory_iterator(folder))
        count += entry.is_regular_file() && !entry.is_symlink() && entry.path().extension() == ".tif";
    return count;
}

TEST(UnlinkedWorkingCopy, CopiesNothingAtOpenAndSavesTheRightViews)
{
    TempFolder folder;
    // Each package is a folder of its name.
    const fs::path original = folder.path() / "p", working = folder.path() / "w";
    vx_doz::ViewsPackage package;
    makePackage(package, folder.str(), "p", vx_doz::kFormatRGB, 6, 4, 3);

    vx_doz::allowHardLinks(false);
    struct LinksBack {
        ~LinksBack() { vx_doz::allowHardLinks(true); }
    } linksBack;
    ASSERT_EQ(package.SavePackageAs(folder.str(), "w", true), 0) << package.GetLastErrorText();
    EXPECT_EQ(viewFilesIn(working), 0) << "opening copied view files";
    expectPattern(*package.GetImage(2), 2);

    // View 1 is edited (it takes view 0's pattern) and the package saved over the original,
    // whose file system has links for the files the working copy leads to.
    writePattern(*package.GetImage(1), 0);
    EXPECT_EQ(viewFilesIn(working), 1);
    vx_doz::allowHardLinks(true);
    ASSERT_EQ(package.SavePackageInto(original.string(), "p"), 0) << package.GetLastErrorText();

    // The saved package holds its own files, and the working copy still reads.
    for (const fs::path& vxv : {original / "p.vxv", working / "w.vxv"}) {
        SCOPED_TRACE(vxv.string());
        vx_doz::ViewsPackage loaded;
        ASSERT_EQ(loaded.LoadPackage(vxv.string()), 0) << loaded.GetLastErrorText();
        for (int v : {0, 1, 2})
            expectPattern(*loaded.GetImage(v), v == 1 ? 0 : v);
    }
    EXPECT_EQ(viewFilesIn(original), 3);
}

}  // namespace
