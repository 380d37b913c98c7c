#include "host/core/AFilePath.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

namespace fs = std::filesystem;

TEST(AFilePathTest, WindowsPathsSplitIntoComponents)
{
    AFilePath p("C:\\Jobs\\Demo\\demo.vxv");
    EXPECT_EQ(p.getFileName(), "demo.vxv");
    EXPECT_EQ(p.getExtension(), ".vxv");
    p.stripExtension();
    EXPECT_EQ(p.str(), "C:\\Jobs\\Demo\\demo");
    p--;
    EXPECT_EQ(p.str(), "C:\\Jobs\\Demo");
    p += "view 1.tif";
    EXPECT_EQ(p.str(), "C:\\Jobs\\Demo\\view 1.tif");
    --p;
    --p;
    --p;
    EXPECT_EQ(p.str(), "C:\\");
    --p;
    EXPECT_EQ(p.str(), "C:\\");
}

TEST(AFilePathTest, ComponentEdgeCases)
{
    EXPECT_EQ(AFilePath("a/b.c/d").getExtension(), "");
    EXPECT_EQ(AFilePath("a/b.c/d").stripExtension().str(), "a/b.c/d");
    EXPECT_EQ(AFilePath("a/.profile").getExtension(), "");
    EXPECT_EQ(AFilePath("a/b/").getFileName(), "b");
    EXPECT_EQ(AFilePath("/a").getFolder().str(), "/");
    EXPECT_EQ(AFilePath("a").getFolder().str(), "");
    EXPECT_EQ((AFilePath("/tmp/") + "x").str(), "/tmp/x");
    EXPECT_EQ((AFilePath() + "x").str(), "x");

    AFilePath doc("/docs/old/file.gxd");
    doc.setFileName("demo.vxv");
    EXPECT_EQ(doc.str(), "/docs/old/demo.vxv");
    AFilePath folder("/docs/old/");
    folder.setFileName("demo.vxv");
    EXPECT_EQ(folder.str(), "/docs/old/demo.vxv");
}

TEST(AFilePathTest, FullPathsAreAbsoluteNormalisedAndPosix)
{
    EXPECT_EQ(AFilePath("C:\\work\\..\\pkg\\.\\p.vxv").GetFullPath().str(), "/pkg/p.vxv");
    EXPECT_EQ(AFilePath("\\\\server\\share\\x").GetFullPath().str(), "/server/share/x");
    EXPECT_EQ(AFilePath("/a//b/").GetFullPath().str(), "/a/b");
    const std::string cwd = fs::current_path().string();
    EXPECT_EQ(AFilePath("sub\\f.tif").GetFullPath().str(), cwd + "/sub/f.tif");
    EXPECT_TRUE(AFilePath("C:\\x") == AFilePath("/y/../x/"));
    EXPECT_FALSE(AFilePath("/x/a") == AFilePath("/x/b"));
}

TEST(AFilePathTest, TempPathsAreNewFilesOnDisk)
{
    std::set<std::string> seen;
    for (int i = 0; i < 5; ++i) {
        AFilePath p = AFilePath::makeTempPath();
        ASSERT_FALSE(p.IsEmpty());
        EXPECT_TRUE(p.exists());
        EXPECT_FALSE(p.isDirectory());
        EXPECT_EQ(p.getExtension(), ".tmp");
        EXPECT_EQ(p.getFolder().GetFullPath().str(),
                  AFilePath(fs::temp_directory_path().string()).GetFullPath().str());
        EXPECT_TRUE(seen.insert(p.str()).second);
        fs::remove(p.str());
    }
    EXPECT_TRUE(AFilePath(fs::temp_directory_path().string()).isDirectory());
    EXPECT_FALSE(AFilePath().exists());
}
