// A save killed outright: gxhost runs as a child process and is sent SIGKILL at one file-system
// call of a road (the crash switch counts the calls of every layer, the production library's
// own included), for each call in turn. After every kill the packages load and are exactly the
// old ones or the new ones, the other outputs (document, job file, print) are the old bytes or
// the new, the document reopens, and a run of the same road afterwards succeeds and leaves the
// folders as a road that was never killed would.
#include "support/TempFolder.h"
#include "support/VxDocumentTestSupport.h"

#include "doz/store/ViewsPackage.h"
#include "host/formats/ABitmapPngWriter.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <memory>

namespace {

namespace fs = std::filesystem;

struct ChildRun {
    bool killed = false;
    int exitCode = -1;
    std::string err;
};

// Everything that tells one package from another: size, views and every pixel; "" when it
// does not load.
std::string packageState(const fs::path& vxv)
{
    vx_doz::ViewsPackage package;
    if (package.LoadPackage(vxv.string()) != vx_doz::kVxOk)
        return "";
    std::string state = std::to_string(package.GetImageWidth()) + "x" +
                        std::to_string(package.GetImageHeight()) + "/" +
                        std::to_string(package.GetNumberOfViews()) + "/" +
                        std::to_string(package.GetProductionParams()->GetLpi()) + ":";
    for (int v = 0; v < package.GetNumberOfViews(); ++v) {
        vx_doz::VxImage* view = package.GetImage(v);
        std::string row(size_t(view->GetScanlineSize()), '\0');
        for (int y = 0; y < view->GetImageHeight(); ++y) {
            if (view->ReadScanline(row.data(), y) != vx_doz::kVxOk)
                return "";
            state += row;
        }
        view->Close();
    }
    return state;
}

// Every name below root, with the generation of package view files left out ("Walk-g*-0001")
// so that a road run after a kill compares equal to one never killed.
std::set<std::string> shapeOf(const fs::path& root)
{
    static const std::regex generation("-g[0-9]+-");
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        names.insert(std::regex_replace(fs::relative(entry.path(), root).string(), generation, "-g*-"));
    return names;
}

void copyTree(const fs::path& from, const fs::path& to)
{
    fs::remove_all(to);
    fs::copy(from, to, fs::copy_options::recursive);
}

// One road: what sets up the old state, the command, and what it writes.
struct Road {
    std::string name;
    std::function<void(const fs::path& root)> setUp;
    std::vector<std::string> args;
    std::vector<std::string> packages;  // .vxv files below root, old or new after a kill
    std::vector<std::string> files;     // other outputs below root, old or new byte for byte
    std::string document = {};          // a document below root that must reopen
};

class KillTest : public ::testing::Test {
protected:
    ChildRun host(const std::vector<std::string>& args, unsigned killAt = 0, const fs::path& callLog = {})
    {
        const fs::path errFile = m_work.path() / ("child" + std::to_string(getpid()) + ".err");
        const pid_t pid = fork();
        if (pid == 0) {
            setenv("TMPDIR", m_tmp.path().c_str(), 1);
            if (killAt)
                setenv("GXV_KILL_AT_FILE_CALL", std::to_string(killAt).c_str(), 1);
            if (!callLog.empty())
                setenv("GXV_FILE_CALL_LOG", callLog.c_str(), 1);
            const int out = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int null = open("/dev/null", O_RDWR);
            dup2(null, 0);
            dup2(null, 1);
            dup2(out, 2);
            std::vector<std::string> all{(fs::current_path() / "gxhost").string()};
            all.insert(all.end(), args.begin(), args.end());
            std::vector<char*> argv;
            for (std::string& arg : all)
                argv.push_back(arg.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        return {WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL,
                WIFEXITED(status) ? WEXITSTATUS(status) : -1, readText(errFile)};
    }

    // The state that a kill must leave as it was or as the road makes it.
    std::vector<std::string> outputsOf(const Road& road, const fs::path& root)
    {
        std::vector<std::string> state;
        for (const std::string& vxv : road.packages)
            state.push_back(packageState(root / vxv));
        // Every file a road writes is the same bytes in every run (a job file names the package's
        // own files, not those of a working copy).
        for (const std::string& file : road.files)
            state.push_back(readText(root / file));
        return state;
    }

    void expectReopens(const Road& road, const fs::path& root)
    {
        if (road.document.empty())
            return;
        const fs::path script = m_work.path() / "reopen.txt";
        std::ofstream(script) << "open " << (root / road.document).string() << "\nlist\n";
        const ChildRun reopen = host({"run", script.string()});
        EXPECT_EQ(reopen.exitCode, 0) << reopen.err;
    }

    // Kill points from 1 to the number of calls of a clean run: every one of them. A sanitizer
    // build runs many times slower, so there (unless GXV_KILL_EVERY_CALL is set) it takes
    // every one of the last calls, where the save commits and cleans up, and an even sample of
    // the earlier ones.
    static std::vector<unsigned> killPoints(unsigned calls)
    {
        std::vector<unsigned> points;
#if defined(__SANITIZE_ADDRESS__)
        if (!std::getenv("GXV_KILL_EVERY_CALL")) {
            const unsigned tail = 8, sample = 4;
            const unsigned tailStart = calls > tail ? calls - tail + 1 : 1;
            const unsigned stride = std::max(1u, tailStart / sample);
            for (unsigned k = 1; k < tailStart; k += stride)
                points.push_back(k);
            for (unsigned k = tailStart; k <= calls; ++k)
                points.push_back(k);
            return points;
        }
#endif
        for (unsigned k = 1; k <= calls; ++k)
            points.push_back(k);
        return points;
    }

    void killEverywhere(const Road& road)
    {
        SCOPED_TRACE(road.name);
        const fs::path root = m_work.path() / road.name;
        const fs::path old = m_work.path() / (road.name + ".old");
        fs::create_directories(root);
        road.setUp(root);
        ASSERT_FALSE(HasFatalFailure());
        copyTree(root, old);
        const std::vector<std::string> before = outputsOf(road, root);

        const fs::path log = m_work.path() / "calls.txt";
        const ChildRun clean = host(road.args, 0, log);
        ASSERT_EQ(clean.exitCode, 0) << clean.err;
        const std::vector<std::string> after = outputsOf(road, root);
        ASSERT_NE(after, before) << "the road changes nothing";
        const std::set<std::string> cleanShape = shapeOf(root);
        const unsigned calls = unsigned(std::stoul(readText(log)));
        ASSERT_GT(calls, 10u);

        int killed = 0;
        for (unsigned point : killPoints(calls)) {
            SCOPED_TRACE("killed at call " + std::to_string(point) + " of " + std::to_string(calls));
            copyTree(old, root);
            const ChildRun run = host(road.args, point);
            killed += run.killed;
            if (!run.killed) {
                EXPECT_EQ(run.exitCode, 0) << run.err;
            }
            const std::vector<std::string> now = outputsOf(road, root);
            for (size_t i = 0; i < now.size(); ++i)
                EXPECT_TRUE(now[i] == before[i] || now[i] == after[i])
                    << "output " << i << " is neither the old one nor the new one";
            expectReopens(road, root);

            const ChildRun again = host(road.args);
            ASSERT_EQ(again.exitCode, 0) << again.err;
            EXPECT_EQ(outputsOf(road, root), after);
            EXPECT_EQ(shapeOf(root), cleanShape) << "a leftover of the killed run stayed";
            EXPECT_EQ(shapeOf(m_tmp.path()), std::set<std::string>{}) << "the temporary folder is not clean";
            if (HasFailure())
                return;
        }
        EXPECT_GT(killed, 0);
    }

    // Pictures of a size with a seed of their own, as PNG files below folder.
    std::vector<std::string> pictures(const fs::path& folder, int count, int width, int height, int seed)
    {
        fs::create_directories(folder);
        std::vector<std::string> paths;
        for (int i = 0; i < count; ++i) {
            std::unique_ptr<ABitmap> bitmap(vxdoc::patternBitmap(width, height, seed + i));
            const fs::path path = folder / ("pic" + std::to_string(seed + i) + ".png");
            const gxv::Status written = writePngFile(*bitmap, AFilePath(path.string()));
            EXPECT_TRUE(written) << written.reason();
            paths.push_back(path.string());
        }
        return paths;
    }

    void runOk(const std::vector<std::string>& args)
    {
        const ChildRun run = host(args);
        ASSERT_EQ(run.exitCode, 0) << run.err;
    }

    TempFolder m_work;
    TempFolder m_tmp;
};

std::vector<std::string> concat(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(KillTest, MotionViewOverAPackageOfTheSameSizeAndOfAnother)
{
    for (bool sameSize : {true, false}) {
        const fs::path root = m_work.path() / (sameSize ? "same" : "other");
        const auto newer = sameSize ? pictures(m_work.path() / "newsame", 3, 12, 8, 10)
                                    : pictures(m_work.path() / "newother", 2, 9, 5, 20);
        Road road{sameSize ? "same" : "other",
                  [&](const fs::path& at) {
                      runOk(concat({"motion-view", "-o", at.string(), "--name", "Walk"},
                                   pictures(m_work.path() / "old", 3, 12, 8, 0)));
                  },
                  concat({"motion-view", "-o", root.string(), "--name", "Walk"}, newer),
                  {"Walk/Walk.vxv"},
                  {}};
        killEverywhere(road);
    }
}

TEST_F(KillTest, RunSavingADocumentWithItsPackage)
{
    const fs::path root = m_work.path() / "run";
    auto script = [&](const fs::path& at, const std::string& name, int seed) {
        const fs::path path = m_work.path() / name;
        std::ofstream out(path);
        out << "answer replace yes\nplace";
        for (const std::string& picture : pictures(m_work.path() / name.substr(0, 3), 2, 12, 8, seed))
            out << " " << picture;
        out << "\nselect all\nmotion-view Walk 30 600 3\nchoose " << (at / "pkg" / "Walk.vxv").string()
            << "\nsave " << (at / "doc.gxd").string() << "\n";
        return path.string();
    };
    const std::string newer = script(root, "new.txt", 30);
    killEverywhere({"run",
                    [&](const fs::path& at) {
                        fs::create_directories(at / "pkg");
                        runOk({"run", script(at, "old.txt", 0)});
                    },
                    {"run", newer},
                    {"pkg/Walk.vxv"},
                    {"doc.gxd"},
                    "doc.gxd"});
}

TEST_F(KillTest, JobPrintAndPreviewReplaceTheirFileWhole)
{
    const fs::path source = m_work.path() / "source";
    runOk(concat({"motion-view", "-o", source.string(), "--name", "P"}, pictures(source, 3, 12, 8, 0)));
    const fs::path older = m_work.path() / "older";
    runOk(concat({"motion-view", "-o", older.string(), "--name", "P"}, pictures(older, 2, 12, 8, 7)));

    const fs::path job = m_work.path() / "job";
    killEverywhere({"job",
                    [&](const fs::path& at) {
                        copyTree(source / "P", at / "P");
                        runOk({"job", (older / "P" / "P.vxv").string(), "-o", (at / "P.vxp").string()});
                    },
                    {"job", (job / "P" / "P.vxv").string(), "-o", (job / "P.vxp").string()},
                    {"P/P.vxv"},
                    {"P.vxp"}});

    const fs::path print = m_work.path() / "print";
    killEverywhere({"print",
                    [&](const fs::path& at) {
                        copyTree(source / "P", at / "P");
                        runOk({"interlace", (at / "P" / "P.vxv").string(), "-o", (at / "P.tif").string(),
                               "--lpi", "20", "--dpi", "100", "--width", "1"});
                    },
                    {"interlace", (print / "P" / "P.vxv").string(), "-o", (print / "P.tif").string(), "--lpi",
                     "25", "--dpi", "100", "--width", "1"},
                    {"P/P.vxv"},
                    {"P.tif"}});

    // The animation and the contact sheet share one writer; the animation stands for both.
    const fs::path preview = m_work.path() / "preview";
    killEverywhere({"preview",
                    [&](const fs::path& at) {
                        runOk({"preview", (older / "P" / "P.vxv").string(), "-o", (at / "P.gif").string()});
                    },
                    {"preview", (source / "P" / "P.vxv").string(), "-o", (preview / "P.gif").string()},
                    {},
                    {"P.gif"}});
}

TEST_F(KillTest, TwoProgramsSavingOnePackageTakeTurns)
{
    const std::vector<std::string> sets[] = {pictures(m_work.path() / "p1", 2, 12, 8, 0),
                                             pictures(m_work.path() / "p2", 3, 9, 5, 10)};
    std::string lastErr;
    auto save = [&](const fs::path& root, const std::vector<std::string>& set) {
        const ChildRun run = host(concat({"motion-view", "-o", root.string(), "--name", "Walk"}, set));
        lastErr = run.err;
        return run.exitCode;
    };
    const fs::path root = m_work.path() / "two";
    std::vector<pid_t> savers;
    for (const auto& set : sets) {
        const pid_t pid = fork();
        if (pid == 0) {
            int failures = 0;
            // A save that fails says why, so that a failure seen once under load can be told.
            for (int i = 0; i < 20; ++i)
                if (save(root, set) != 0) {
                    ++failures;
                    std::fprintf(stderr, "save %d: %s\n", i, lastErr.c_str());
                }
            _exit(failures);
        }
        savers.push_back(pid);
    }
    for (pid_t pid : savers) {
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "saves failed: " << WEXITSTATUS(status);
    }
    // The package is whole, one saver's, with that saver's files and nothing else.
    auto outcome = [&](const fs::path& at) {
        return std::pair(packageState(at / "Walk" / "Walk.vxv"), shapeOf(at));
    };
    std::vector<decltype(outcome(root))> alone;
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(save(m_work.path() / ("alone" + std::to_string(i)), sets[i]), 0);
        alone.push_back(outcome(m_work.path() / ("alone" + std::to_string(i))));
    }
    EXPECT_TRUE(outcome(root) == alone[0] || outcome(root) == alone[1]);
    EXPECT_EQ(shapeOf(m_tmp.path()), std::set<std::string>{});
}

}  // namespace
