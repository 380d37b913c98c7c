// Damaged, hostile and mismatched packages: each load fails with a reason naming the
// problem, reads and writes stay inside the package folder, and nothing crashes or
// allocates for sizes a manifest merely claims.
#include "doz/DozTestSupport.h"

#include <nlohmann/json.hpp>

using namespace doztest;
using nlohmann::json;
using vx_doz::ViewsPackage;

namespace {

// Each test starts from a fresh package "p" of two 16 x 12 RGB views in its own temporary folder,
// then damages its manifest or view files and expects loads to fail; only the files on disk are
// used after SetUp.
class PackageBadInput : public ::testing::Test {
protected:
    void SetUp() override
    {
        ViewsPackage package;
        makePackage(package, folder.str(), "p", vx_doz::kFormatRGB, 16, 12, 2);
        vxv = folder.path() / "p" / "p.vxv";
        // The parsed manifest is the baseline that every value-replacing refusal starts from.
        manifest = json::parse(readText(vxv));
    }

    // Loads after replacing the manifest; expects failure with `reason` in the text.
    void expectRefused(const std::string& text, const std::string& reason)
    {
        // The manifest file is overwritten in place, so each refusal replaces the previous one's
        // text rather than adding to it.
        writeText(vxv, text);
        expectLoadFails(reason);
    }
    void expectLoadFails(const std::string& reason)
    {
        // A new package for each attempt, so nothing left by an earlier load can hide a failure;
        // it must also end up not open.
        ViewsPackage package;
        EXPECT_NE(package.LoadPackage(vxv.string()), 0);
        EXPECT_NE(package.GetLastErrorText().find(reason), std::string::npos)
            << "wanted \"" << reason << "\" in: " << package.GetLastErrorText();
        EXPECT_FALSE(package.IsOpen());
    }
    // The same with the manifest's value at `where` replaced.
    void expectRefused(const char* where, const json& value, const std::string& reason)
    {
        // Copying the baseline keeps the edits from piling up: each call changes exactly one value
        // of the good manifest.
        json changed = manifest;
        // A pointer such as "/views/0/hasPixels" reaches into nested objects and arrays, and the
        // assignment replaces the whole value there, whatever its type.
        changed[json::json_pointer(where)] = value;
        expectRefused(changed.dump(), reason);
    }

    TempFolder folder;
    fs::path vxv;
    json manifest;
};

TEST_F(PackageBadInput, MissingEmptyTruncatedOrCorruptManifests)
{
    // With the manifest gone the first load has no file at all; the expectRefused calls after it
    // write a new manifest each time.
    fs::remove(vxv);
    expectLoadFails("no such file");
    expectRefused("", "empty manifest");
    std::string full = manifest.dump();
    // Cutting the dump in half ends the text mid-value, so the parser fails rather than the
    // manifest checks.
    expectRefused(full.substr(0, full.size() / 2), "not valid JSON");
    expectRefused("\x89PNG\r\n\x1a\n garbage", "not valid JSON");
    expectRefused("[1, 2, 3]", "not a views package manifest");
    expectRefused("/version", 99, "newer");
    expectRefused("/width", "wide", "\"width\"");
    expectRefused("/imageFormat", 3, "\"imageFormat\"");
    expectRefused("/views/0/hasPixels", "yes", "hasPixels");
    expectRefused("/production/filter", "sharpest", "\"filter\"");
    expectRefused("/production/compression", "zip", "\"compression\"");

    // A failed load leaves an open package as it was.
    ViewsPackage other;
    // A one-view 3 x 3 package is opened first, so a failed load of "p" into it must leave that
    // size and its pixels unchanged.
    makePackage(other, folder.str(), "q", vx_doz::kFormatRGB, 3, 3, 1);
    EXPECT_NE(other.LoadPackage(vxv.string()), 0);
    EXPECT_EQ(other.GetImageWidth(), 3);
    expectPattern(*other.GetImage(0), 0);
}

TEST_F(PackageBadInput, SizesAndCountsBeyondTheLimitsFailBeforeAllocating)
{
    expectRefused("/width", 100000, "out of range");
    expectRefused("/height", -5, "out of range");
    expectRefused("/width", 0, "no size");

    json many = manifest;
    many["views"] = json::array();
    // 5000 views pass the JSON parse but exceed the view count that the reason names, 4096.
    for (int i = 0; i < 5000; ++i)
        many["views"].push_back({{"file", "v" + std::to_string(i)}, {"hasPixels", false}});
    expectRefused(many.dump(), "4096");

    // A million views do not even fit the manifest size a package may have.
    std::string huge = R"({"format":"vx_doz views package","version":1,"views":[)";
    // Each entry is 31 bytes, so a million of them make about 31 million bytes; the closing "{}"
    // ends the array after the last comma.
    for (int i = 0; i < 1000000; ++i)
        huge += R"({"file":"a","hasPixels":false},)";
    huge += "{}]}";
    expectRefused(huge, "too large");
}

TEST_F(PackageBadInput, ViewNamesThatLeaveTheFolderOrHoldControlCharactersAreRefused)
{
    // Files the hostile names would reach, with the bytes of a real view.
    const fs::path real = folder.path() / "p" / manifest["views"][0]["file"].get<std::string>();
    // Real view bytes are placed where the hostile names would lead, so a refusal can only come
    // from the name check and not from a missing file.
    fs::copy_file(real, folder.path() / "outside.tif");
    for (const char* control : {"view\x01.tif", "view\x7f.tif"})
        fs::copy_file(real, folder.path() / "p" / control);
    // A parent escape, a bare "..", a backslash separator and an empty name are all refused as
    // file names; bytes 0x01 and 0x7f count as control characters.
    for (auto [name, reason] : {std::pair(std::string("../outside.tif"), "file name"),
                                {"..", "file name"},
                                {"sub\\view.tif", "file name"},
                                {"", "file name"},
                                {"view\x01.tif", "control character"},
                                {"view\x7f.tif", "control character"}}) {
        expectRefused("/views/1/file", name, reason);
    }
    expectRefused("/views/1/file", manifest["views"][0]["file"], "two views share");
}

TEST_F(PackageBadInput, MissingTruncatedOrMismatchedViewFiles)
{
    fs::path view0 = folder.path() / "p" / manifest["views"][0]["file"].get<std::string>();
    fs::path view1 = folder.path() / "p" / manifest["views"][1]["file"].get<std::string>();
    fs::path saved = folder.path() / "saved.tif";
    fs::copy_file(view1, saved);

    // Removing view 1 is checked twice so that both "view 1" and "missing" must appear in the same
    // failure text.
    fs::remove(view1);
    expectLoadFails("view 1");
    expectLoadFails("missing");

    fs::copy_file(saved, view1);
    // The file keeps its header start but loses half its bytes.
    fs::resize_file(view1, fs::file_size(view1) / 2);
    expectLoadFails("view 1");

    writeText(view1, "");
    expectLoadFails("view 1");

    // A view of another size, and one of another pixel format.
    ViewsPackage other;
    makePackage(other, folder.str(), "o", vx_doz::kFormatRGB, 17, 12, 1);
    fs::copy_file(folder.path() / "o" / other.GetImageFileName(0), view1,
                  fs::copy_options::overwrite_existing);
    // A 17-wide file in place of a 16-wide view is refused with its own size quoted.
    expectLoadFails("17 x 12");
    ViewsPackage masked;
    makePackage(masked, folder.str(), "m", vx_doz::kFormatRGBMask, 16, 12, 1);
    fs::copy_file(folder.path() / "m" / masked.GetImageFileName(0), view1,
                  fs::copy_options::overwrite_existing);
    expectLoadFails("pixel format");

    // A view file replaced after loading is caught when read, not trusted.
    fs::copy_file(saved, view1, fs::copy_options::overwrite_existing);
    ViewsPackage package;
    ASSERT_EQ(package.LoadPackage(vxv.string()), 0) << package.GetLastErrorText();
    // The swap happens after a successful load, so only the scanline read can notice that the file
    // changed.
    fs::copy_file(folder.path() / "o" / other.GetImageFileName(0), view0,
                  fs::copy_options::overwrite_existing);
    std::vector<uint8_t> row(size_t(package.GetImage(0)->GetScanlineSize()));
    EXPECT_NE(package.GetImage(0)->ReadScanline(row.data(), 0), 0);
    EXPECT_NE(package.GetImage(0)->GetLastErrorText().find("does not match"), std::string::npos);
}

TEST_F(PackageBadInput, BadNamesAndFoldersForNewPackages)
{
    ViewsPackage package;
    for (const std::string& name :
         {std::string("../escape"), std::string("a/b"), std::string(".."), std::string("")}) {
        // Names with a separator, a parent step or no characters are all refused before anything
        // is created.
        EXPECT_NE(package.Create(folder.str(), name, vx_doz::kFormatRGB), 0) << name;
        EXPECT_NE(package.GetLastErrorText().find("invalid package name"), std::string::npos);
    }
    // The "../escape" attempt must leave nothing beside the temporary folder.
    EXPECT_FALSE(fs::exists(folder.path().parent_path() / "escape"));
    EXPECT_NE(package.Create((folder.path() / "missing").string(), "n", vx_doz::kFormatRGB), 0);
    EXPECT_NE(package.Create(folder.str(), "n", vx_doz::ImageFormat(7)), 0);
    // Until a Create succeeds there is no package, so saving and adding views both fail.
    EXPECT_NE(package.SavePackageAs(folder.str(), "n"), 0) << "nothing to save yet";
    EXPECT_EQ(package.CreateImage(nullptr), nullptr);

    ASSERT_EQ(package.Create(folder.str(), "n", vx_doz::kFormatRGB), 0);
    EXPECT_EQ(package.CreateImage(nullptr), nullptr) << "no size yet";
    // A width of 70000 and a height of 0 are both refused.
    EXPECT_NE(package.SetSize(70000, 10), 0);
    EXPECT_NE(package.SetSize(10, 0), 0);
    ViewsPackage deep;
    // 5000 in the sixth argument, and NAN in the seventh, each make the creation fail.
    EXPECT_NE(deep.CreateWithDepth(folder.str(), "d", vx_doz::kFormatRGB, 10, 10, 5000, 0, 1), 0);
    EXPECT_NE(deep.CreateWithDepth(folder.str(), "d", vx_doz::kFormatRGB, 10, 10, 2, NAN, 1), 0);
}

}  // namespace
