/*
 * Tests AFilePath on Windows-style and POSIX strings: splitting into folder, file name and
 * extension, stepping up and down by components, normalising to an absolute POSIX full path, and
 * making temporary files.
 */
#include "host/core/AFilePath.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

namespace fs = std::filesystem;

TEST(AFilePathTest, WindowsPathsSplitIntoComponents)
{
    AFilePath p("C:\\Jobs\\Demo\\demo.vxv");
    EXPECT_EQ(std::tuple(p.getFileName(), p.getExtension()), std::tuple("demo.vxv", ".vxv"));
    // Elements of a braced list are evaluated left to right, so stripExtension sees the original p
    // and returns a copy; the comma expression then runs p-- before p.str() is read.
    std::vector<std::string> steps{p.stripExtension().str(), (p--, p.str())};
    p += "view 1.tif";
    steps.push_back(p.str());
    for (int up = 0; up < 4; ++up)
        steps.push_back((--p).str());
    EXPECT_EQ(steps, (std::vector<std::string>{"C:\\Jobs\\Demo\\demo", "C:\\Jobs\\Demo",
                                               "C:\\Jobs\\Demo\\view 1.tif", "C:\\Jobs\\Demo", "C:\\Jobs",
                                               "C:\\", "C:\\"}));
}

TEST(AFilePathTest, ComponentEdgeCases)
{
    // The extension comes only from the last component, so "a/b.c/d" has none, and a name that
    // starts with a dot, like ".profile", has none either; a trailing separator is ignored when
    // finding the file name.
    EXPECT_EQ(std::tuple(AFilePath("a/b.c/d").getExtension(), AFilePath("a/b.c/d").stripExtension().str(),
                         AFilePath("a/.profile").getExtension(), AFilePath("a/b/").getFileName()),
              std::tuple("", "a/b.c/d", "", "b"));
    // The folder of "/a" is the root and that of a bare name is empty; + inserts a separator only
    // where one is missing.
    EXPECT_EQ(std::tuple(AFilePath("/a").getFolder().str(), AFilePath("a").getFolder().str(),
                         (AFilePath("/tmp/") + "x").str(), (AFilePath() + "x").str()),
              std::tuple("/", "", "/tmp/x", "x"));

    AFilePath doc("/docs/old/file.gxd");
    doc.setFileName("demo.vxv");
    EXPECT_EQ(doc.str(), "/docs/old/demo.vxv");
    AFilePath folder("/docs/old/");
    // On a path that ends in a separator, setFileName appends the name instead of replacing a
    // component.
    folder.setFileName("demo.vxv");
    EXPECT_EQ(folder.str(), "/docs/old/demo.vxv");
}

TEST(AFilePathTest, FullPathsAreAbsoluteNormalisedAndPosix)
{
    // The drive letter is dropped and ".." and "." are resolved: C:\work\..\pkg\.\p.vxv becomes
    // /pkg/p.vxv.
    EXPECT_EQ(AFilePath("C:\\work\\..\\pkg\\.\\p.vxv").GetFullPath().str(), "/pkg/p.vxv");
    EXPECT_EQ(AFilePath("\\\\server\\share\\x").GetFullPath().str(), "/server/share/x");
    EXPECT_EQ(AFilePath("/a//b/").GetFullPath().str(), "/a/b");
    const std::string cwd = fs::current_path().string();
    // A relative path is resolved against the current directory.
    EXPECT_EQ(AFilePath("sub\\f.tif").GetFullPath().str(), cwd + "/sub/f.tif");
    // == compares full paths, and both sides normalise to /x.
    EXPECT_TRUE(AFilePath("C:\\x") == AFilePath("/y/../x/"));
    EXPECT_FALSE(AFilePath("/x/a") == AFilePath("/x/b"));
}

TEST(AFilePathTest, TempPathsAreNewFilesOnDisk)
{
    std::set<std::string> seen;
    const AFilePath temp(fs::temp_directory_path().string());
    for (int i = 0; i < 5; ++i) {
        // Each call creates the file on disk under a new name in the temp folder, so the test
        // removes it.
        AFilePath p = AFilePath::makeTempPath();
        EXPECT_EQ(std::tuple(p.exists(), p.isDirectory(), p.getExtension(), p.getFolder().GetFullPath().str(),
                             seen.insert(p.str()).second),
                  std::tuple(true, false, ".tmp", temp.GetFullPath().str(), true));
        fs::remove(p.str());
    }
    EXPECT_EQ(std::pair(temp.isDirectory(), AFilePath().exists()), std::pair(true, false));
}
