// Job files that cannot be written completely are not written at all: whatever fails (a
// storage call, a source file, the user's cancel, a name or size the format cannot hold) the
// call returns 0, nothing is left at the job path, no temporary file remains beside it, and
// the package's files are as they were.
#include "VXPCompoundFileTestSupport.h"

#include "win/WinFaultInjector.h"

using namespace jobtest;

namespace {

// A package folder of four files and a job path beside them.
class JobFileFailure : public ::testing::Test {
protected:
    void SetUp() override
    {
        WinFaultInjector::instance().reset();
        for (std::size_t i = 0; i < m_names.size(); ++i)
            m_folder.write(m_names[i], pattern(1500 * i + 10, static_cast<unsigned>(i)));
        m_before = m_folder.listing();
    }
    void TearDown() override { WinFaultInjector::instance().reset(); }

    int write(const std::vector<std::string>& names) { return writeJob(m_folder, names, job()); }
    int write() { return write(m_names); }
    fs::path job() const { return m_folder.path() / "out.vxp"; }

    // Nothing at the job path, nothing new in the folder, every source file as written.
    void expectNothingChanged() const
    {
        EXPECT_FALSE(fs::exists(job()));
        EXPECT_EQ(m_folder.listing(), m_before);
        for (std::size_t i = 0; i < m_names.size(); ++i) {
            if (fs::exists(m_folder.path() / m_names[i])) {
                EXPECT_TRUE(m_folder.read(m_names[i]) == pattern(1500 * i + 10, static_cast<unsigned>(i)));
            }
        }
    }
    std::string error() const { return getLastVXPCompoundFileError(); }

    TempFolder m_folder;
    const std::vector<std::string> m_names{"pkg.vxv", "v0.tif", "v1.tif", "v2.tif"};
    std::vector<std::string> m_before;
};

}  // namespace

TEST_F(JobFileFailure, UnwritableTarget)
{
    AFilePath target(m_folder.str("no such folder/out.vxp"));
    EXPECT_EQ(createVXPCompoundFile(AFilePath(m_folder.str()), stringArray(m_names), target), 0);
    EXPECT_FALSE(fs::exists(target.str()));
    EXPECT_FALSE(error().empty());
    expectNothingChanged();
}

TEST_F(JobFileFailure, MissingSourceAlsoRemovesAnOldJobFile)
{
    m_folder.write("out.vxp", "an older job file");
    EXPECT_EQ(write({"pkg.vxv", "v0.tif", "gone.tif"}), 0);
    EXPECT_NE(error().find("gone.tif"), std::string::npos) << error();
    expectNothingChanged();
}

TEST_F(JobFileFailure, SourceThatVanishesOrShrinksWhileTheJobIsWritten)
{
    // v1.tif disappears once v0.tif is being copied: the first files are already in the job.
    HookedProgress progress;
    AScopedProgressSink scoped(&progress);
    progress.onReport = [&](int percent) {
        if (percent == 17)
            fs::remove(m_folder.path() / "v1.tif");
    };
    EXPECT_EQ(write(), 0);
    EXPECT_NE(error().find("v1.tif"), std::string::npos) << error();
    m_before.erase(std::find(m_before.begin(), m_before.end(), "v1.tif"));
    expectNothingChanged();

    // A file cut short before it is opened, and one cut short in the middle of its copy.
    m_folder.write("v1.tif", pattern(1510, 2));
    m_before = m_folder.listing();
    progress.onReport = [&](int percent) {
        if (percent == 35)
            fs::resize_file(m_folder.path() / "v1.tif", 100);
    };
    EXPECT_EQ(write(), 0);
    EXPECT_FALSE(fs::exists(job()));

    const std::string big = pattern(3 << 20, 5);
    m_folder.write("big.tif", big);
    progress.onReport = nullptr;
    progress.clear();
    progress.onPoll = [&] {
        if (progress.checkCount() == 3)  // the second poll while the big file is copied
            fs::resize_file(m_folder.path() / "big.tif", 1 << 20);
    };
    EXPECT_EQ(write({"pkg.vxv", "big.tif"}), 0);
    EXPECT_NE(error().find("big.tif"), std::string::npos) << error();
    EXPECT_FALSE(fs::exists(job()));
}

TEST_F(JobFileFailure, CancelledProgressLeavesNoJobFile)
{
    for (int check = 1; check <= 4; ++check) {
        SCOPED_TRACE("cancel at poll " + std::to_string(check));
        ARecordingProgress progress;
        AScopedProgressSink scoped(&progress);
        progress.cancelAtCheck(check);
        EXPECT_EQ(write(), 0);
        EXPECT_EQ(error(), "cancelled");
        EXPECT_EQ(progress.endCount(), 1);
        expectNothingChanged();
    }
}

TEST_F(JobFileFailure, FileOf4GiBIsRefusedWithoutBeingRead)
{
    // A sparse file: its length is 4 GiB but it takes no room, and reading it would take long.
    const fs::path huge = m_folder.path() / "huge.tif";
    { std::ofstream(huge, std::ios::binary); }
    fs::resize_file(huge, std::uint64_t(1) << 32);
    m_before = m_folder.listing();
    ARecordingProgress progress;
    AScopedProgressSink scoped(&progress);

    EXPECT_EQ(write({"pkg.vxv", "v0.tif", "huge.tif"}), 0);
    EXPECT_NE(error().find("4 GiB"), std::string::npos) << error();
    EXPECT_TRUE(progress.reports().empty());  // refused before the job began
    EXPECT_EQ(fs::file_size(huge), std::uint64_t(1) << 32);
    fs::remove(huge);
    m_before = m_folder.listing();
    expectNothingChanged();
}

TEST_F(JobFileFailure, NamesThatLeaveTheFolderAreRefused)
{
    TempFolder outside;
    outside.write("secret.txt", "not part of the package");
    const std::string relative = "../" + outside.path().filename().string() + "/secret.txt";
    for (const std::string& name : {relative, outside.str("secret.txt"), std::string("views/../../x"),
                                    std::string("..\\secret.txt"), std::string("C:\\secret.txt"),
                                    std::string()}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(write({"pkg.vxv", name}), 0);
        expectNothingChanged();
    }
    // Dots inside names are fine.
    m_folder.write("views/..a.tif", "dots");
    EXPECT_EQ(write({"pkg.vxv", "./views/..a.tif"}), 1) << error();
}

TEST_F(JobFileFailure, JobPathThatIsASourceIsLeftAlone)
{
    AFilePath target(m_folder.str("v2.tif"));
    EXPECT_EQ(createVXPCompoundFile(AFilePath(m_folder.str()), stringArray(m_names), target), 0);
    EXPECT_NE(error().find("v2.tif"), std::string::npos) << error();
    EXPECT_FALSE(fs::exists(job()));
    expectNothingChanged();

    // Also when another name is refused first, for whatever reason.
    const std::string climbing = "../" + m_folder.path().filename().string() + "/v2.tif";
    for (const std::vector<std::string>& names :
         {std::vector<std::string>{"missing", "v2.tif"}, std::vector<std::string>{"../elsewhere", "v2.tif"},
          std::vector<std::string>{climbing}, std::vector<std::string>{target.str()}}) {
        SCOPED_TRACE(names.front());
        EXPECT_EQ(createVXPCompoundFile(AFilePath(m_folder.str()), stringArray(names), target), 0);
        expectNothingChanged();
    }
}

TEST_F(JobFileFailure, EveryStorageCallThatFailsLeavesNoJobFile)
{
    // Four files make 5 storages, 5 streams and a handful of stream writes: fail each in turn.
    struct Case {
        WinCall call;
        unsigned calls;
    };
    for (const Case c : {Case{WinCall::CreateDocfile, 1}, Case{WinCall::CreateStorage, 5},
                         Case{WinCall::CreateStream, 5}, Case{WinCall::StreamWrite, 5},
                         Case{WinCall::Commit, 1}}) {
        for (unsigned nth = 1; nth <= c.calls; ++nth) {
            SCOPED_TRACE("call kind " + std::to_string(static_cast<int>(c.call)) + ", nth " + std::to_string(nth));
            WinFaultInjector::instance().reset();
            WinFaultInjector::instance().arm(c.call, nth, ERROR_DISK_FULL);
            EXPECT_EQ(write(), 0);
            EXPECT_EQ(WinFaultInjector::instance().firedCount(c.call), 1u);
            expectNothingChanged();
        }
    }
    // The same file writes once nothing fails.
    WinFaultInjector::instance().reset();
    EXPECT_EQ(write(), 1) << error();
    EXPECT_TRUE(JobReader(job()).isOpen());
}
