// What gxhost writes over: with a file of every kind at the target (a package's manifest and
// view, a picture, a print, a job file, a document), every command and every script save
// leaves it byte for byte unless the user asked for it to be replaced, and says why.
#include "GxHostFixture.h"

#include "support/DiskFullScope.h"

#include <cerrno>
#include <cstring>
#include <vector>

namespace {

struct OutputCase {
    std::string script;  // when set, written to {D}/s.txt for "run {D}/s.txt"
    std::string args;
    int exitCode;
    std::string cause;
};

class GxHostOutputTest : public GxHostTest {
protected:
    // The demo's outputs, a second package with the same file names in another folder, and a
    // document.
    void SetUp() override
    {
        GxHostTest::SetUp();
        ok("demo --frames 2 -o " + (dir / "demo").string());
        fs::copy(dir / "demo" / "DemoMotion", dir / "Q");
        writeText(dir / "s.txt",
                  "place " + frame(1).string() + "\nsave " + (dir / "doc.gxd").string() + "\n");
        ok("run " + (dir / "s.txt").string());
        fs::create_directories(dir / "out");
        values = {{"{P}", (dir / "demo" / "DemoMotion" / "DemoMotion.vxv").string()},
                  {"{V}", (dir / "demo" / "DemoMotion" / view).string()},
                  {"{QM}", (dir / "Q" / "DemoMotion.vxv").string()},
                  {"{QV}", (dir / "Q" / view).string()},
                  {"{F}", frame(1).string()},
                  {"{T}", (dir / "demo" / "DemoMotion_print.tif").string()},
                  {"{J}", (dir / "demo" / "DemoMotion.vxp").string()},
                  {"{G}", (dir / "doc.gxd").string()},
                  {"{S}", (dir / "demo" / "DemoMotion_views.png").string()},
                  {"{A}", (dir / "demo" / "DemoMotion_preview.gif").string()},
                  {"{O}", (dir / "out").string()},
                  {"{D}", dir.string()}};
        for (const char* key : {"{P}", "{V}", "{QM}", "{QV}", "{F}", "{T}", "{J}", "{G}", "{S}", "{A}"})
            kept[key] = readText(values[key]);
    }

    HostRun runCase(const OutputCase& c)
    {
        if (!c.script.empty())
            writeText(dir / "s.txt", expand(c.script, values));
        return gxhost(c.script.empty() ? expand(c.args, values) : "run " + (dir / "s.txt").string());
    }

    void expectKept(const HostRun& run, const OutputCase& c)
    {
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        EXPECT_NE(run.err.find(expand(c.cause, values)), std::string::npos) << run.err;
        for (const auto& [key, bytes] : kept)
            EXPECT_TRUE(readText(values[key]) == bytes) << key << " was changed";
        EXPECT_TRUE(fs::is_empty(dir / "out")) << "something was written";
    }

    const std::string view = "DemoMotion-g1-0001.tif";
    std::map<std::string, std::string> values;
    std::map<std::string, std::string> kept;
};

TEST_F(GxHostOutputTest, NothingIsReplacedUnlessAskedAndEveryRefusalSaysWhy)
{
    const std::string motionView = "place {F}\nselect all\nmotion-view W2\n";
    const OutputCase cases[] = {
        // A script's save: never over a package's files, a picture or a print; anything else
        // only on a yes.
        {"save {P}", "", 1, "{P} is the manifest of a views package"},
        {"save {V}", "", 1, "{V} is a view of the views package {P}"},
        {"save {F}", "", 1, "{F} is a picture or a print, not a document"},
        {"save {J}", "", 1, "line 1 (save): the question \"DemoMotion.vxp already exists."},
        {"save {G}", "", 1, "the question \"doc.gxd already exists."},
        {"answer exists no\nsave {G}", "", 1, "{G} was not replaced: the answer was no"},
        // A save whose package cannot be written keeps the older document.
        {motionView + "answer exists yes\nchoose {D}/nofolder/W2.vxv\nsave {G}", "", 1,
         "the folder {D}/nofolder does not exist"},
        // Commands: never over any package's files, nor over what they read.
        {"", "pitch-test -o {V}", 1, "{V} is a view of the views package {P}"},
        {"", "pitch-test -o {O}/p.tif --place {QV}", 1, "{QV} is a view of the views package {QM}"},
        {"", "pitch-test -o {G} --place {G}", 1, "{G} is one of the files the command reads"},
        {"", "interlace {P} -o {QV}", 1, "{QV} is a view of the views package {QM}"},
        {"", "interlace {P} -o {F} --profile {F}", 1, "{F} is one of the files the command reads"},
        {"", "job {P} -o {QM}", 1, "{QM} is the manifest of a views package"},
        {"", "preview {P} -o {QV}", 1, "{QV} is a view of the views package {QM}"},
        {"", "compose -o {D}/demo --name DemoMotion {P}:0", 1, "{P} is one of the files the command reads"},
        {"", "motion-view -o {D}/demo --name DemoMotion {V} {F}", 1,
         "{V}, which the command reads, belongs to the package {P}"},
        // Names that are not UTF-8, refused before anything is made, and shown escaped.
        {"", "motion-view -o {O} --name \"$(printf 'Caf\\351')\" {F}", 2,
         "\"Caf\\xE9\" is not valid UTF-8 (byte 0xE9 at offset 3)"},
        {"", "compose -o {O} --name \"$(printf 'a\\300\\257')\" {P}", 2, "byte 0xC0 at offset 1"},
        {"", "compose -o {O} --name \"$(printf '\\340\\200\\257')\" {P}", 2, "byte 0xE0 at offset 0"},
        {"", "compose -o {O} --name \"$(printf '\\364\\220\\200\\200')\" {P}", 2, "\"\\xF4\\x90\\x80\\x80\""},
        {"", "compose -o {O} --name \"$(printf 'ab\\303')\" {P}", 2, "byte 0xC3 at offset 2"},
        {"place {F}\nselect all\nmotion-view \"\355\240\200\"", "", 1,
         "line 3 (motion-view): the package name"},
        {"", "job {P} -o \"$(printf '{O}/\\377.vxp')\"", 1, "is not valid UTF-8 text"},
        {"", "info \"$(printf '{D}/\\033[31mred.vxv')\"", 1, "{D}/\\x1B[31mred.vxv: no such file"},
        // Depths the parallax cannot place, and alignment bars on a side the lenses leave.
        {"", "compose -o {O} --name C {P}:0 {P}:1e19", 1,
         "deeper than the parallax can place: depths from -"},
        {"", "interlace {P} -o {O}/p.tif --marks left", 1, "the bars fit at the top, the bottom or both"},
        {"", "interlace {P} -o {O}/p.tif --marks-height ''", 2, "--marks-height"},
    };
    for (const OutputCase& c : cases) {
        SCOPED_TRACE(c.script + c.args);
        const HostRun run = runCase(c);
        expectKept(run, c);
        EXPECT_EQ(run.err.find('\033'), std::string::npos) << "an escape sequence was printed";
    }
    // The user who says yes gets the file replaced.
    writeText(dir / "s.txt", expand("answer exists yes\nsave {J}\nopen {J}\n", values));
    ok("run " + (dir / "s.txt").string());
    EXPECT_FALSE(readText(values["{J}"]) == kept["{J}"]);
}

TEST_F(GxHostOutputTest, AFullDiskKeepsTheOlderFileAndSaysTheSystemsReason)
{
    const std::string tooLarge = std::strerror(EFBIG);
    const size_t kb = 1024;
    const std::pair<size_t, OutputCase> cases[] = {
        {100 * kb, {"", "motion-view -o {D}/demo --name DemoMotion {F} {F}", 1, tooLarge}},
        {100 * kb, {"", "compose -o {O} --name C {P}:0 {P}:-1", 1, tooLarge}},
        {100 * kb, {"", "job {P} -o {J}", 1, tooLarge}},
        {100 * kb, {"", "interlace {P} -o {T}", 1, tooLarge}},
        {100 * kb, {"place {F}\nanswer exists yes\nsave {G}", "", 1, tooLarge}},
        {100 * kb, {"place {F}\nselect all\nmotion-view W3", "", 1, tooLarge}},
        // Previews of the demo's few frames are smaller.
        {4 * kb, {"", "preview {P} -o {S}", 1, tooLarge}},
        {4 * kb, {"", "preview {P} -o {A}", 1, tooLarge}},
    };
    for (const auto& [limit, c] : cases) {
        SCOPED_TRACE(c.script + c.args);
        HostRun run;
        {
            DiskFullScope full(limit);
            ASSERT_TRUE(full.active());
            run = runCase(c);
        }
        expectKept(run, c);
    }
}

}  // namespace
