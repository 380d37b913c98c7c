// Runs gxhost as a user would, from the build's bin folder, and checks what it writes and says.
#include <gtest/gtest.h>

#include <tiffio.h>

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

struct HostRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

std::string slurp(const fs::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class GxHostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("gxhost_test_" + std::to_string(getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    HostRun gxhost(const std::string& args)
    {
        fs::path exe = fs::current_path() / "gxhost";
        fs::path out = dir / "stdout.txt";
        fs::path err = dir / "stderr.txt";
        std::string command = exe.string() + " " + args + " >" + out.string() + " 2>" + err.string() + " </dev/null";
        int status = std::system(command.c_str());
        HostRun run;
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.out = slurp(out);
        run.err = slurp(err);
        fs::remove(out);
        fs::remove(err);
        return run;
    }

    fs::path dir;
};

}  // namespace

TEST_F(GxHostTest, ListsTheClassesTheModuleRegisters)
{
    HostRun run = gxhost("list");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("AVXImage"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("APitchTestTool"), std::string::npos) << run.out;
}

TEST_F(GxHostTest, BadArgumentsGiveUsageAndExitCodeTwo)
{
    HostRun none = gxhost("");
    EXPECT_EQ(none.exitCode, 2);
    HostRun unknown = gxhost("no-such-command");
    EXPECT_EQ(unknown.exitCode, 2);
    HostRun missing = gxhost("pitch-test");
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_NE(missing.err.find("--output is required"), std::string::npos) << missing.err;
    HostRun notANumber = gxhost("pitch-test -o x.tif --dpi abc");
    EXPECT_EQ(notANumber.exitCode, 2);
}

TEST_F(GxHostTest, PitchTestWritesTheTiffAtTheRequestedResolution)
{
    fs::path tif = dir / "pitch.tif";
    HostRun run = gxhost("pitch-test -o " + tif.string() +
                     " --dpi 300 --first-lpi 20 --step 0.5 --strips 3 --strip-width 2 --strip-height 0.5 --rle");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find(tif.string()), std::string::npos);

    TIFF* tiff = TIFFOpen(tif.string().c_str(), "r");
    ASSERT_NE(tiff, nullptr);
    uint32_t width = 0;
    float xres = 0;
    uint16_t compression = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &xres);
    TIFFGetField(tiff, TIFFTAG_COMPRESSION, &compression);
    TIFFClose(tiff);
    EXPECT_EQ(width, 600u);  // 2 inches at 300 dpi
    EXPECT_FLOAT_EQ(xres, 300.0f);
    EXPECT_EQ(compression, COMPRESSION_PACKBITS);
}

TEST_F(GxHostTest, AFailedPitchTestSaysWhyAndLeavesNoFile)
{
    fs::path tif = dir / "missing-folder" / "pitch.tif";
    HostRun run = gxhost("pitch-test -o " + tif.string() + " --strips 2 --strip-width 1");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("Failed to create pitch test image"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(tif));
}
