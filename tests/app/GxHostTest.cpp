// Runs gxhost as a user would, from the build's bin folder, and checks what it writes and says.
#include <gtest/gtest.h>

#include "host/PictureWriters.h"
#include "GxHostFixture.h"
#include "support/TempFolder.h"

#include <fcntl.h>
#include <spawn.h>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <map>
#include <regex>

namespace fs = std::filesystem;

namespace {

// A TIFF's width, horizontal resolution, compression, photometric, samples and profile size.
struct TiffTags {
    uint32_t width = 0, iccSize = 0;
    float xres = 0;
    uint16_t compression = 0, photometric = 0, samples = 0;
};
TiffTags tiffTags(const fs::path& path)
{
    TiffTags t;
    TIFF* tiff = TIFFOpen(path.string().c_str(), "r");
    if (!tiff)
        return t;
    void* icc = nullptr;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &t.width);
    TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &t.xres);
    TIFFGetField(tiff, TIFFTAG_COMPRESSION, &t.compression);
    TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &t.photometric);
    TIFFGetField(tiff, TIFFTAG_SAMPLESPERPIXEL, &t.samples);
    TIFFGetField(tiff, TIFFTAG_ICCPROFILE, &t.iccSize, &icc);
    TIFFClose(tiff);
    return t;
}

// Every one of the parts must be in text.
void expectAll(const std::string& text, std::initializer_list<std::string> parts)
{
    for (const std::string& part : parts)
        EXPECT_NE(text.find(part), std::string::npos) << part << " in " << text;
}

}  // namespace

TEST_F(GxHostTest, PitchTestWritesTheTiffAtTheRequestedResolution)
{
    fs::path tif = dir / "pitch.tif";
    fs::path doc = dir / "card.gxd";
    HostRun run = ok("pitch-test -o " + tif.string() +
                     " --dpi 300 --first-lpi 20 --step 0.5 --strips 3 --strip-width 2 --strip-height 0.5 "
                     "--rle --place " +
                     doc.string());
    EXPECT_NE(run.out.find(tif.string()), std::string::npos);
    // Answering yes to the import question places the print in the document.
    std::ofstream(dir / "list.txt") << "open " << doc << "\nlist\n";
    EXPECT_EQ(ok("run " + (dir / "list.txt").string()).out, "1\tABitmap\tpitch\n");
    const TiffTags tags = tiffTags(tif);  // 2 inches at 300 dpi
    EXPECT_EQ(std::tuple(tags.width, tags.xres, tags.compression),
              std::tuple(600u, 300.0f, COMPRESSION_PACKBITS));
}

// The demo runs every main road once; the package it makes then feeds the other commands.
TEST_F(GxHostTest, DemoAndThePackageCommandsWorkEndToEnd)
{
    const fs::path vxv = demo(3);
    for (const char* name : {"DemoMotion_print.tif", "DemoMotion_preview.gif", "DemoMotion_views.png",
                             "DemoMotion.vxp", "pitchtest.tif"})
        EXPECT_TRUE(fs::exists(dir / "demo" / name)) << name;
    ASSERT_TRUE(fs::exists(vxv));
    EXPECT_EQ(tiffTags(dir / "demo" / "DemoMotion_print.tif").width, 1920u);  // 3.2 inches at 600 dpi
    // Settings read back as typed, though the package holds them in single precision.
    expectAll(ok("info --json " + vxv.string()).out,
              {"\"views\": 3", "\"width\": 480", "\"lpi\": 40", "\"dpi\": 600", "\"widthInches\": 3.2,"});
    expectAll(ok("info " + vxv.string()).out, {"Print width:  3.2 in\n"});

    // Options override the package's settings, which stay as they were on disk.
    const std::string interlace = "interlace " + vxv.string() + " -o ";
    fs::path print = dir / "print.tif";
    ok(interlace + print.string() + " --dpi 300 --width 2 --lpi 20");
    EXPECT_EQ(std::pair(tiffTags(print).width, tiffTags(print).xres), std::pair(600u, 300.0f));
    // Alignment bars beside a rotated print widen it; filters are chosen by name only.
    fs::path marked = dir / "marked.tif";
    ok(interlace + marked.string() +
       " --dpi 300 --width 2 --lpi 20 --rotate --marks both --marks-height 0.1 --filter lanczos3");
    EXPECT_EQ(tiffTags(marked).width, 660u);
    EXPECT_EQ(gxhost(interlace + marked.string() + " --filter sharpest").exitCode, 2);

    // A job only reads its package: it never rewrites it, nor writes over one of its files.
    const std::string manifest = readText(vxv);
    const auto written = fs::last_write_time(vxv);
    EXPECT_EQ(gxhost("job " + vxv.string() + " -o " + vxv.string()).exitCode, 1);
    fs::path job = dir / "job.vxp";
    ok("job " + vxv.string() + " -o " + job.string());
    EXPECT_EQ(std::pair(readText(vxv), fs::last_write_time(vxv)), std::pair(manifest, written));
    // info reads the job back as the package it holds, under the job's name.
    expectAll(ok("info " + job.string()).out,
              {"Package:      " + job.string() + "\n", "Views:        3\n", "Print width:  3.2 in\n"});
    // Whoever unpacks the job finds the package under its own name, not a working copy's.
    const std::string jobBytes = readText(job);
    EXPECT_NE(jobBytes.find(vxv.filename().string()), std::string::npos);
    EXPECT_FALSE(std::regex_search(jobBytes, std::regex("gxv[A-Za-z0-9]{6}\\.vxv")));

    fs::path gif = dir / "views.gif";
    ok("preview " + vxv.string() + " -o " + gif.string() + " --size 100");
    EXPECT_EQ(readText(gif).substr(0, 6), "GIF89a");
    fs::path flat = dir / "flat.gif";
    ok("preview " + vxv.string() + " -o " + flat.string() + " --size 100 --no-dither");
    EXPECT_EQ(readText(flat).substr(0, 6), "GIF89a");

    // The demo's frames, as pictures on the command line, make a motion view of their own, under
    // a name as long as its files' names allow (255 bytes for a view file), and print.
    const std::string name(239, 'n');
    const fs::path spin = dir / "out" / name / (name + ".vxv");
    ok("motion-view -o " + (dir / "out").string() + " --name " + name + " --lpi 50 --dpi 720 " +
       frame(1).string() + " " + frame(3).string());
    expectAll(ok("info --json " + spin.string()).out, {"\"views\": 2", "\"lpi\": 50"});
    ok("interlace " + spin.string() + " -o " + (dir / (name + ".tif")).string());
}

TEST_F(GxHostTest, ComposeFlattensMembersAtTheirDepthsIntoAPackageWithDepth)
{
    const fs::path main = demo(3);
    ok("motion-view -o " + (dir / "out").string() + " --name One " + frame(1).string());
    const fs::path one = dir / "out" / "One" / "One.vxv";
    ok("compose -o " + (dir / "flat").string() + " --name Flat " + main.string() + ":0 " + one.string() +
       ":-2:10,20");
    // The main package's views and size, a 3D image spanning both members' depths, and the
    // main package's print settings.
    expectAll(ok("info --json " + (dir / "flat" / "Flat" / "Flat.vxv").string()).out,
              {"\"views\": 3", "\"width\": 480", "\"packageType\": 2", "\"farDepth\": -2.0", "\"lpi\": 40"});
}

// The pages of a TIFF of several are named as a picture is anywhere else; a page past the last
// is refused naming the pages there are.
TEST_F(GxHostTest, MotionViewTakesPagesOfAFileOfSeveral)
{
    const fs::path pages = dir / "mp.tif";
    samples::writeTiffPages(pages.string(), {{8, 8, 3, PHOTOMETRIC_RGB, 0, samples::Bytes(192, 40)},
                                             {8, 8, 3, PHOTOMETRIC_RGB, 0, samples::Bytes(192, 200)}});
    const std::string page = "'" + pages.string() + "[";
    ok("motion-view -o " + (dir / "out").string() + " --name Pages " + page + "1]' " + page + "2]'");
    expectAll(ok("info --json " + (dir / "out" / "Pages" / "Pages.vxv").string()).out, {"\"views\": 2"});
    expectRefused("motion-view -o " + (dir / "out").string() + " --name Third " + page + "1]' " + page +
                      "3]'",
                  1, "mp.tif: TIFF: the TIFF file has no page 3; it holds pages 1 to 2");
}

// Ctrl-C while a print is being written: the interlace is cancelled, gxhost says so and exits
// with 1, and no part of the print is left.
TEST_F(GxHostTest, CtrlCCancelsAnInterlaceAndLeavesNoFile)
{
    const std::string vxv = demo(2).string();
    const fs::path out = dir / "print";
    fs::create_directories(out);
    const fs::path err = dir / "stderr.txt";
    // 24000 x 16000 pixels, over a gigabyte: far more than can be written before the signal.
    const std::string exe = (fs::current_path() / "gxhost").string();
    const std::string print = (out / "big.tif").string();
    const char* argv[] = {exe.c_str(), "interlace", vxv.c_str(), "-o", print.c_str(),
                          "--dpi",     "1200",      "--width",   "20", nullptr};
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t host = 0;
    const int spawned = posix_spawn(&host, exe.c_str(), &files, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&files);
    ASSERT_EQ(spawned, 0);

    // Rows reaching the file mean the progress, and its Ctrl-C handling, are under way.
    bool writing = false;
    for (int i = 0; i < 2000 && !writing; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        for (const auto& entry : fs::directory_iterator(out))
            writing = writing || fs::file_size(entry.path()) > 1000000;
    }
    if (!writing)
        kill(host, SIGKILL);
    ASSERT_TRUE(writing) << "no print was being written";
    kill(host, SIGINT);
    int status = 0;
    ASSERT_EQ(waitpid(host, &status, 0), host);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_NE(readText(err).find("cancelled"), std::string::npos) << readText(err);
    EXPECT_TRUE(fs::is_empty(out)) << "a part of the print is left";
}

namespace {

// Each kind of bad argument to each command. Usage errors (what was typed) exit with 2 and are
// found before the module is asked anything; failures (what the named files are) exit with 1.
struct BadRun {
    std::string args;  // with {P} the good package, {F} a picture, {C} a damaged package,
                       // {O} the output folder, {D} the test's folder
    int exitCode;
    std::string cause;  // what the message must name
};

}  // namespace

TEST_F(GxHostTest, EveryBadArgumentIsRefusedWithItsCauseAndLeavesNothingBehind)
{
    demo(2);
    const fs::path cut = dir / "cut";
    fs::copy(dir / "demo" / "DemoMotion", cut);
    fs::resize_file(cut / "DemoMotion-g1-0001.tif", 5000);
    const fs::path out = dir / "out";
    fs::create_directories(out);
    fs::create_directories(dir / "taken");
    std::ofstream(dir / "taken" / "W.vxv") << "";
    const std::string place = "place " + frame(1).string() + "\nselect all\n";
    std::ofstream(dir / "nan.txt") << place << "motion-view X nan 600 4\n";
    std::ofstream(dir / "word.txt") << place << "motion-view X abc 600 4\n";
    std::ofstream(dir / "unknown.txt") << "list\nfrobnicate\n";
    for (const char* damaged : {"early.png", "late.png"})
        std::ofstream(dir / damaged) << "not a picture";
    std::ofstream(dir / "taken.txt") << place << "motion-view W 30 600 3\nchoose "
                                     << (dir / "taken" / "W.vxv").string() << "\nsave "
                                     << (dir / "doc.gxd").string() << "\n";

    const std::map<std::string, std::string> values = {
        {"{P}", (dir / "demo" / "DemoMotion" / "DemoMotion.vxv").string()},
        {"{F}", frame(1).string()},
        {"{C}", (cut / "DemoMotion.vxv").string()},
        {"{O}", out.string()},
        {"{D}", dir.string()}};
    const BadRun runs[] = {
        {"", 2, "A subcommand is required"},
        {"no-such-command", 2, "A subcommand is required"},
        {"pitch-test", 2, "--output is required"},
        // Empty paths.
        {"info ''", 2, "the path is empty"},
        {"interlace {P} -o ''", 2, "the path is empty"},
        {"job '' -o {O}/j.vxp", 2, "the path is empty"},
        {"preview {P} -o ''", 2, "the path is empty"},
        {"motion-view -o '' {F}", 2, "the path is empty"},
        {"compose -o '' --name C {P}", 2, "the path is empty"},
        {"demo -o ''", 2, "the path is empty"},
        {"pitch-test -o ''", 2, "the path is empty"},
        {"run ''", 2, "the path is empty"},
        // Numbers that are not, or not in range.
        {"interlace {P} -o {O}/p.tif --lpi nan", 2, "--lpi: the value must be a finite number, not nan"},
        {"interlace {P} -o {O}/p.tif --dpi inf", 2, "--dpi: the value must be a finite number"},
        {"motion-view -o {O}/m --lpi 6000 {F}", 2, "at most 5000, not 6000"},
        {"pitch-test -o {O}/p.tif --step 0", 2, "--step: the value must be a number above 0"},
        {"pitch-test -o {O}/p.tif --strips 0", 2, "--strips"},
        {"pitch-test -o {O}/p.tif --dpi abc", 2, "--dpi"},
        {"preview {P} -o {O}/v.gif --delay -1", 2, "--delay"},
        // Names no file system can hold.
        {"motion-view -o {O}/m --name a/b {F}", 2, "the character '/'"},
        {"motion-view -o {O}/m --name 'a\\b' {F}", 2, "\"a\\b\" contains the character"},
        {"motion-view -o {O}/m --name .. {F}", 2, "\"..\" cannot name a package"},
        {"motion-view -o {O}/m --name 'end ' {F}", 2, "ends in a space"},
        {"motion-view -o {O}/m --name con.txt {F}", 2, "\"con.txt\" is the name of a device"},
        {"motion-view -o {O}/m --name 'two\nlines' {F}", 2, "control character 0x0A"},
        {"motion-view -o {O}/m --name " + std::string(252, 'n') + " {F}", 2, "252 bytes long"},
        {"compose -o {O}/c --name 'a:b' {P}", 2, "the character ':'"},
        // Members that cannot be read as one.
        {"compose -o {O}/c --name C {P}:abc", 2, "\"abc\" is not a depth"},
        {"compose -o {O}/c --name C {P}:5,5", 2, "must follow a depth"},
        // Files that are not there, or not files.
        {"info {D}/none.vxv", 1, "none.vxv: no such file"},
        {"info {D}", 1, "is a folder, not a file"},
        {"job {P} -o {O}", 1, "is a folder, not a file"},
        {"interlace {P} -o {O}/none/p.tif", 1, "the folder " + out.string() + "/none does not exist"},
        {"motion-view -o {O}/m {D}/none.png", 1, "none.png: no such file"},
        // Pictures are decoded side by side; the first one that fails is the one told.
        {"motion-view -o {O}/m {F} {D}/early.png {F} {D}/late.png", 1, "early.png"},
        {"compose -o {O}/c --name C {D}/none.vxv", 1, "none.vxv: no such file"},
        {"run {D}/none.txt", 1, "none.txt: no such file"},
        // Packages the library cannot read: the module's message, then the library's reason.
        {"info {C}", 1,
         "Failed to import view package " + (cut / "DemoMotion.vxv").string() + ".\ncannot load package"},
        {"compose -o {O}/c --name C {P} {C}:-1", 1, "DemoMotion-g1-0001.tif"},
        // Work the library refuses before writing anything.
        {"interlace {P} -o {O}/p.tif --width 1700", 1,
         "Failed to interlace views package\nthe print would be"},
        {"interlace {P} -o {O}/p.tif --lpi 700 --dpi 600", 1,
         "Failed to interlace views package\nthe lens pitch (700 LPI) is finer than the printer resolution "
         "(600 DPI)"},
        {"pitch-test -o {O}/p.tif --first-lpi 700 --dpi 600", 1,
         "Failed to create pitch test image\nAn LPI of 700.1 is too fine for 600 DPI"},
        // Scripts: the line and the reason.
        {"run {D}/nan.txt", 1, "line 3 (motion-view): the lens LPI must be a finite number"},
        {"run {D}/word.txt", 1, "line 3 (motion-view): the lens LPI must be a number above 0"},
        {"run {D}/unknown.txt", 1, "line 2 (frobnicate): unknown action"},
        {"run {D}/taken.txt", 1, "line 5 (save): the question \"W.vxv already exists."},
    };
    for (const BadRun& bad : runs) {
        const std::string args = expand(bad.args, values);
        SCOPED_TRACE(args.substr(0, 160));
        expectRefused(args, bad.exitCode, bad.cause);
        EXPECT_TRUE(fs::is_empty(out)) << "something was written";
        EXPECT_TRUE(fs::is_empty(tmp())) << "a working copy was left";
        fs::remove_all(out);
        fs::create_directories(out);
        fs::remove_all(tmp());
        fs::create_directories(tmp());
    }
    EXPECT_EQ(fs::file_size(dir / "taken" / "W.vxv"), 0u)
        << "a package was written over a file nobody chose to replace";
    EXPECT_FALSE(fs::exists(dir / "doc.gxd")) << "the document was saved without its package";
}

// A print for a press: the print carries the press profile in CMYK; a package keeps its own
// settings on disk. Pictures of another shape are stretched only after a warning, and a first
// picture of a single pixel is no size for the others.
TEST_F(GxHostTest, PrintsForAPressAndWarnsBeforeStretchingPictures)
{
    const fs::path vxv = demo(2), print = dir / "press.tif";
    const std::string press = "/usr/share/color/icc/ghostscript/default_cmyk.icc";
    const std::string interlace =
        "interlace " + vxv.string() + " -o " + print.string() + " --profile " + press;
    ok(interlace + " --intent relative");
    const TiffTags tags = tiffTags(print);
    EXPECT_EQ(std::tuple(tags.photometric, tags.samples, tags.iccSize),
              std::tuple(uint16_t(PHOTOMETRIC_SEPARATED), uint16_t(4), uint32_t(fs::file_size(press))));
    expectAll(ok("info --json " + vxv.string()).out, {"\"profile\": \"\""});
    expectRefused(interlace + " --intent vivid", 1, "unknown rendering intent \"vivid\"");

    fs::path sheet = dir / "demo" / "DemoMotion_views.png";  // another shape than a frame
    expectAll(
        ok("motion-view -o " + (dir / "out").string() + " " + frame(1).string() + " " + sheet.string()).err,
        {"warning: " + sheet.string(), "will be stretched"});
    fs::path dot = dir / "dot.tif";
    samples::writeTiff(dot.string(), {1, 1, 3, PHOTOMETRIC_RGB, 0, {1, 2, 3}});
    expectRefused("motion-view -o " + (dir / "out2").string() + " " + dot.string() + " " + frame(1).string(),
                  1, "only 1 x 1 pixels");
    EXPECT_FALSE(fs::exists(dir / "out2"));
}
