// A package file that does not fit on the disk: the write fails and says so, the file it was
// to replace stays as it was and no half-written temporary is left beside it.
#include "DozTestSupport.h"

#include "support/DiskFullScope.h"

#include "doz/PackageFiles.h"

using namespace vx_doz;
namespace fs = std::filesystem;

TEST(PackageFilesFullDisk, AWriteThatDoesNotFitFailsAndKeepsTheOldFile)
{
    doztest::TempFolder tmp;
    const fs::path manifest = tmp.path() / "P.vxv";
    doztest::writeText(manifest, "the old manifest");
    std::string why;
    {
        DiskFullScope full(100);
        ASSERT_TRUE(full.active());
        EXPECT_EQ(writeFileAtomically(manifest, std::string(5000, 'x'), why), kVxFailed);
    }
    EXPECT_NE(why.find("cannot write " + manifest.string()), std::string::npos) << why;
    EXPECT_EQ(doztest::readText(manifest), "the old manifest");
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(tmp.path()))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"P.vxv"});
}
