// Packages on disk: pixels survive every road (create, save as, load) in both formats,
// views are added and removed with their files, settings persist, and the package's
// rules (fixed packages with depth, rows in order, complete views only) hold.
#include "doz/DozTestSupport.h"

#include <nlohmann/json.hpp>

using namespace doztest;
using vx_doz::ViewsPackage;

namespace {

// The test relies on makePackage leaving each view v holding pattern v, which is what every
// expectPattern call below checks after the copy and after reloading the original.
TEST(ViewsPackage, RoundTripsPixelsExactly)
{
    TempFolder folder;
    ViewsPackage made;
    makePackage(made, folder.str(), "orig", vx_doz::kFormatRGBMask, 37, 300, 3);

    // Folders written the Windows way name the same places.
    fs::create_directory(folder.path() / "docs");
    // The package folder is created under the given parent with the package's name, so docs/copy
    // is expected, reached here through a Windows-style path.
    ASSERT_EQ(made.SavePackageAs(folder.windows("docs"), "copy"), 0) << made.GetLastErrorText();
    // After SavePackageAs the package reports the copy's folder, so later edits go to the copy and
    // not to orig.
    EXPECT_EQ(fs::path(made.GetPackagePath()), folder.path() / "docs" / "copy");

    ViewsPackage loaded;
    // A saved package is read back through its manifest, named after the package and kept inside
    // the package's folder.
    ASSERT_EQ(loaded.LoadPackage(folder.windows("docs/copy/copy.vxv")), 0) << loaded.GetLastErrorText();
    ASSERT_EQ(loaded.GetNumberOfViews(), 3);
    for (int v = 0; v < 3; ++v)
        expectPattern(*loaded.GetImage(v), v);
    // The original stays whole and independent of the copy.
    ViewsPackage original;
    ASSERT_EQ(original.LoadPackage((folder.path() / "orig" / "orig.vxv").string()), 0);
    expectPattern(*original.GetImage(2), 2);
}

TEST(ViewsPackage, ProductionParamsPersistWithThePackage)
{
    TempFolder folder;
    ViewsPackage package;
    ASSERT_EQ(package.Create(folder.str(), "p", vx_doz::kFormatRGB), 0);
    // The parameters are edited in place through this pointer, and SavePackageAs then writes them
    // into the copy's manifest.
    vx_doz::ProductionParams* params = package.GetProductionParams();
    *params = paramsOf(12.5f, 720.3f, 60.12f, true, true);
    // Backslashes and embedded quotes check that the manifest stores the text unchanged.
    params->SetFinalImageFullName("C:\\prints\\out \"1\".tif");
    params->SetFilter(vx_doz::PrintFilter::Lanczos3);
    params->SetOutputProfilePath("/profiles/press.icc");
    params->SetRenderingIntent(ColorTransform::Intent::Saturation);
    params->SetCompression(vx_doz::PrintCompression::Deflate);
    ASSERT_EQ(package.SavePackageAs(folder.str(), "q"), 0);

    ViewsPackage loaded;
    ASSERT_EQ(loaded.LoadPackage((folder.path() / "q" / "q.vxv").string()), 0);
    const vx_doz::ProductionParams* got = loaded.GetProductionParams();
    EXPECT_EQ(std::tuple(got->GetWidthInches(), got->GetDpi(), got->GetLpi(), got->DoRotate(),
                         got->DoHorizontalFlip(), got->GetFinalImageFullName(), got->GetOutputProfilePath()),
              std::tuple(12.5f, 720.3f, 60.12f, true, true, std::string("C:\\prints\\out \"1\".tif"),
                         std::string("/profiles/press.icc")));
    EXPECT_TRUE(got->GetFilter() == vx_doz::PrintFilter::Lanczos3 &&
                got->GetRenderingIntent() == ColorTransform::Intent::Saturation &&
                got->GetCompression() == vx_doz::PrintCompression::Deflate);
    // Manifests written before prints could be compressed still load, with plain prints.
    const fs::path vxv = folder.path() / "q" / "q.vxv";
    // The manifest is JSON with a "production" object, so removing one key imitates the older
    // layout without touching the view files.
    nlohmann::json manifest = nlohmann::json::parse(readText(vxv));
    manifest["production"].erase("compression");
    writeText(vxv, manifest.dump());
    ViewsPackage older;
    ASSERT_EQ(older.LoadPackage(vxv.string()), 0) << older.GetLastErrorText();
    // A missing compression key loads as None instead of failing.
    EXPECT_EQ(older.GetProductionParams()->GetCompression(), vx_doz::PrintCompression::None);
}

TEST(ViewsPackage, DeleteAndCreateRenumberViewsAndKeepTheirPixels)
{
    TempFolder folder;
    ViewsPackage package;
    makePackage(package, folder.str(), "p", vx_doz::kFormatRGBMask, 5, 6, 4);
    // The file name is read before the delete, because afterwards index 1 names the view that was
    // at index 2.
    std::string deletedFile = package.GetImageFileName(1);
    ASSERT_EQ(package.DeleteImage(1), 0);
    EXPECT_FALSE(fs::exists(folder.path() / "p" / deletedFile));
    // With four views reduced to three, the valid indices are 0 to 2, so both 3 and -1 must be
    // refused.
    EXPECT_NE(package.DeleteImage(3), 0);
    EXPECT_NE(package.DeleteImage(-1), 0);

    int index = -1;
    vx_doz::VxImage* added = package.CreateImage(&index);
    ASSERT_NE(added, nullptr);
    // The new view is appended after the three that remain.
    EXPECT_EQ(index, 3);
    writePattern(*added, 9);

    ViewsPackage loaded;
    // No save is called, so loading the manifest shows that the delete and the create were already
    // written to disk.
    ASSERT_EQ(loaded.LoadPackage((folder.path() / "p" / "p.vxv").string()), 0);
    ASSERT_EQ(loaded.GetNumberOfViews(), 4);
    // Old views 0, 2 and 3 move down to 0, 1 and 2, and the added view with pattern 9 becomes view
    // 3.
    int expected[] = {0, 2, 3, 9};
    for (int i = 0; i < 4; ++i)
        expectPattern(*loaded.GetImage(i), expected[i]);
}

TEST(ViewsPackage, IncompleteWritesKeepThePreviousView)
{
    TempFolder folder;
    ViewsPackage package;
    makePackage(package, folder.str(), "p", vx_doz::kFormatRGB, 8, 10, 1);
    vx_doz::VxImage* image = package.GetImage(0);
    auto row = patternRow(*image, 5, 0);
    // Row 0 is accepted even though the view already holds pixels, which begins a new write of the
    // view.
    ASSERT_EQ(image->WriteScanline(row.data(), 0), 0);
    EXPECT_NE(image->WriteScanline(row.data(), 2), 0) << "rows go in order";
    ASSERT_EQ(image->WriteScanline(row.data(), 1), 0);
    // Only rows 0 and 1 arrived out of 10, so closing fails and the message counts them as "2 of
    // 10".
    EXPECT_NE(image->Close(), 0) << "8 rows are missing";
    EXPECT_NE(image->GetLastErrorText().find("2 of 10"), std::string::npos) << image->GetLastErrorText();
    // The failed write leaves the view's earlier pixels, pattern 0, in place.
    expectPattern(*image, 0);

    // A view that was never written has no pixels to read, on disk or after a reload.
    vx_doz::VxImage* blank = package.CreateImage(nullptr);
    ASSERT_NE(blank, nullptr);
    std::vector<uint8_t> buffer(size_t(blank->GetScanlineSize()));
    EXPECT_NE(blank->ReadScanline(buffer.data(), 0), 0);
    ViewsPackage loaded;
    ASSERT_EQ(loaded.LoadPackage((folder.path() / "p" / "p.vxv").string()), 0) << loaded.GetLastErrorText();
    // The blank view is listed in the reloaded manifest as view 1, but reading it still fails.
    EXPECT_NE(loaded.GetImage(1)->ReadScanline(buffer.data(), 0), 0);
    // Row 10 is one past the last row of a view 10 rows high.
    EXPECT_NE(loaded.GetImage(0)->ReadScanline(buffer.data(), 10), 0) << "row outside the view";
}

TEST(ViewsPackage, SizeChangesOnlyBeforePixelsAndPackagesWithDepthAreFixed)
{
    TempFolder folder;
    ViewsPackage plain;
    makePackage(plain, folder.str(), "p", vx_doz::kFormatRGB, 8, 10, 1);
    // The view already holds pixels, so a new width is refused, while the unchanged size is
    // accepted.
    EXPECT_NE(plain.SetSize(9, 10), 0);
    EXPECT_EQ(plain.SetSize(8, 10), 0) << "the same size is no change";

    ViewsPackage deep;
    // Two views are created, as the writes to views 0 and 1 use, with near depth 1.5 and far depth
    // -2.5.
    ASSERT_EQ(deep.CreateWithDepth(folder.str(), "d", vx_doz::kFormatRGBMask, 6, 7, 2, 1.5, -2.5), 0)
        << deep.GetLastErrorText();
    writePattern(*deep.GetImage(0), 0);
    writePattern(*deep.GetImage(1), 1);
    // A package with depth refuses adding, deleting and resizing; only the last refusal's message
    // is checked for "depth".
    EXPECT_EQ(deep.CreateImage(nullptr), nullptr);
    EXPECT_NE(deep.DeleteImage(0), 0);
    EXPECT_NE(deep.SetSize(12, 14), 0);
    EXPECT_NE(deep.GetLastErrorText().find("depth"), std::string::npos) << deep.GetLastErrorText();

    ViewsPackage loaded;
    ASSERT_EQ(loaded.LoadPackage((folder.path() / "d" / "d.vxv").string()), 0);
    // The package type and both depths, the negative one included, come back from the manifest as
    // they were given.
    EXPECT_EQ(std::tuple(loaded.GetPackageType(), loaded.GetNearDepth(), loaded.GetFarDepth()),
              std::tuple(vx_doz::kPackageWithDepth, 1.5, -2.5));
    expectPattern(*loaded.GetImage(1), 1);
}

}  // namespace
