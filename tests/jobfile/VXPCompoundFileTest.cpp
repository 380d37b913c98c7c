// Job files read back with libgsf's own reader: every file byte for byte in its own storage,
// the names in the archive's string form; and a job that cannot be written completely leaves
// nothing at its path and the package as it was.
#include "support/TempFolder.h"

#include "jobfile/VXPCompoundFile.h"
#include "jobfile/VXPJobReader.h"

#include "support/CompoundFileReader.h"
#include "support/RecordingProgress.h"
#include "win/WinFaultInjector.h"

#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <tuple>

namespace fs = std::filesystem;

namespace {

// Bytes that differ from file to file and from place to place, so a misplaced chunk shows.
std::string pattern(std::size_t size, unsigned seed)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 131 + i / 1024 * 7 + seed * 29) & 0xFF);
    return bytes;
}

std::string le32(std::uint32_t value)
{
    return {static_cast<char>(value), static_cast<char>(value >> 8), static_cast<char>(value >> 16),
            static_cast<char>(value >> 24)};
}

int writeJob(const TempFolder& folder, const std::vector<std::string>& names, const fs::path& job)
{
    AStringArray array;
    for (const std::string& name : names)
        array.Add(AString(name));
    AFilePath jobPath(job.string());
    return createVXPCompoundFile(AFilePath(folder.str()), array, jobPath);
}

// A recording sink whose progress reports and cancel polls can act on the files mid-write.
class HookedProgress : public ARecordingProgress {
public:
    std::function<void(int percent)> onReport;
    std::function<void()> onPoll;

    void onProgress(const AString& prefix, const AString& text, int percent) override
    {
        ARecordingProgress::onProgress(prefix, text, percent);
        if (onReport)
            onReport(percent);
    }
    bool isCancelRequested() override
    {
        if (onPoll)
            onPoll();
        return ARecordingProgress::isCancelRequested();
    }
};

// Every file of names is in the job exactly, each alone in its storage, and the names list
// holds a one-byte length up to 254 and 0xFF plus a 16-bit length from 255 on.
void expectJobHolds(const fs::path& job, const TempFolder& folder, const std::vector<std::string>& names)
{
    CompoundFileReader reader(job);
    ASSERT_TRUE(reader.isOpen());
    std::vector<std::string> root{"File Names"};
    std::string list = le32(static_cast<std::uint32_t>(names.size()));
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string element = "File #" + std::to_string(i);
        root.push_back(element);
        SCOPED_TRACE(element + " = " + names[i].substr(0, 40));
        EXPECT_EQ(reader.names({element}), std::vector<std::string>{element});
        const std::string content = folder.read(names[i]);
        EXPECT_TRUE(reader.stream({element, element}) ==
                    le32(static_cast<std::uint32_t>(content.size())) + content);
        const std::size_t n = names[i].size();
        list += n < 255 ? std::string(1, static_cast<char>(n))
                        : std::string{'\xFF', static_cast<char>(n), static_cast<char>(n >> 8)};
        list += names[i];
    }
    std::sort(root.begin(), root.end());
    EXPECT_EQ(reader.names(), root);
    EXPECT_TRUE(reader.stream({"File Names", "File Names"}) == list);
}

}  // namespace

TEST(VXPCompoundFile, EveryFileAndNameReadsBackByteForByte)
{
    TempFolder folder;
    // Sizes around the chunk size, empty, and larger than the archive's buffer; name lengths
    // either side of the escape (the longest run through a subfolder); and enough files to
    // need several directory sectors.
    std::vector<std::string> names{"flower.vxv"};
    for (int i = 0; i < 5; ++i)
        names.push_back("flower_" + std::to_string(i) + ".tif");
    for (const std::string& name :
         {std::string(250, 'a'), std::string(251, 'b'), std::string(200, 'c') + "/" + std::string(96, 'd')})
        names.push_back(name + ".tif");
    const std::size_t sizes[] = {97, 0, 1024, 1025, 5000, 70001};
    for (int i = 0; i < 60; ++i)
        names.push_back("views/view " + std::to_string(i) + ".tif");
    for (std::size_t i = 0; i < names.size(); ++i)
        folder.write(names[i], pattern(i < 6 ? sizes[i] : i * 37 % 3000, static_cast<unsigned>(i)));
    const auto before = folder.listing();
    TempFolder jobFolder;
    const fs::path job = jobFolder.path() / "flower.vxp";
    jobFolder.write("flower.vxp", pattern(1 << 20, 9));  // an older, longer job is replaced

    ARecordingProgress progress;
    AScopedProgressSink scoped(&progress);
    ASSERT_EQ(writeJob(folder, names, job), 1) << getLastVXPCompoundFileError();
    EXPECT_STREQ(getLastVXPCompoundFileError(), "");
    expectJobHolds(job, folder, names);
    EXPECT_LT(fs::file_size(job), 1u << 20);
    EXPECT_EQ(progress.reports().front().text, "Generating job file...");
    EXPECT_EQ(folder.listing(), before);  // the package is only read

    // Unpacked again, every file comes back under its name with its bytes.
    TempFolder unpacked;
    VXPJobReader reader;
    const gxv::Status unpackedJob = reader.unpack(job.string(), unpacked.str());
    ASSERT_TRUE(unpackedJob) << unpackedJob.reason();
    EXPECT_EQ(reader.names(), names);
    EXPECT_EQ(unpacked.listing(), before);
    for (const std::string& name : names)
        EXPECT_TRUE(unpacked.read(name) == folder.read(name)) << name;

    // A standard compound file with 512-byte sectors, so any reader of such files opens it.
    const std::string header = jobFolder.read("flower.vxp").substr(0, 32);
    EXPECT_EQ(header.substr(0, 8), std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
    EXPECT_EQ(header.substr(30, 2), std::string("\x09\x00", 2));

    ASSERT_EQ(writeJob(folder, {}, job), 1) << getLastVXPCompoundFileError();
    expectJobHolds(job, folder, {});

    // Four files share the first 70 percent as each begins; the end is 100.
    progress.clear();
    ASSERT_EQ(writeJob(folder, {names[0], names[1], names[2], names[3]}, job), 1);
    EXPECT_EQ(progress.percentages(), (std::vector<int>{0, 17, 35, 52, 100}));
}

namespace {

// A package folder of four files and a job path beside them.
class JobFileFailure : public ::testing::Test {
protected:
    void SetUp() override
    {
        WinFaultInjector::instance().reset();
        for (std::size_t i = 0; i < m_names.size(); ++i)
            m_folder.write(m_names[i], content(i));
        m_before = m_folder.listing();
    }
    void TearDown() override { WinFaultInjector::instance().reset(); }

    static std::string content(std::size_t i) { return pattern(1500 * i + 10, static_cast<unsigned>(i)); }
    int write(const std::vector<std::string>& names) { return writeJob(m_folder, names, job()); }
    int write() { return write(m_names); }
    fs::path job() const { return m_folder.path() / "out.vxp"; }
    std::string error() const { return getLastVXPCompoundFileError(); }

    // Nothing at the job path, nothing new in the folder, every source file as written.
    void expectNothingChanged() const
    {
        EXPECT_FALSE(fs::exists(job()));
        EXPECT_EQ(m_folder.listing(), m_before);
        for (std::size_t i = 0; i < m_names.size(); ++i)
            if (fs::exists(m_folder.path() / m_names[i])) {
                EXPECT_TRUE(m_folder.read(m_names[i]) == content(i)) << m_names[i];
            }
    }

    TempFolder m_folder;
    const std::vector<std::string> m_names{"pkg.vxv", "v0.tif", "v1.tif", "v2.tif"};
    std::vector<std::string> m_before;
};

}  // namespace

TEST_F(JobFileFailure, MissingTargetFolderOrSourceLeavesNoJobFile)
{
    EXPECT_EQ(writeJob(m_folder, m_names, m_folder.path() / "no such folder/out.vxp"), 0);
    EXPECT_FALSE(error().empty());
    expectNothingChanged();

    // An older job file is kept whole: only a complete new one may replace it.
    m_folder.write("out.vxp", "an older job file");
    EXPECT_EQ(write({"pkg.vxv", "v0.tif", "gone.tif"}), 0);
    EXPECT_NE(error().find("gone.tif"), std::string::npos) << error();
    EXPECT_EQ(m_folder.read("out.vxp"), "an older job file");
    fs::remove(job());
    expectNothingChanged();
}

TEST_F(JobFileFailure, SourceThatVanishesOrShrinksWhileTheJobIsWritten)
{
    // v1.tif disappears once v0.tif is being copied: the first files are already in the job.
    HookedProgress progress;
    AScopedProgressSink scoped(&progress);
    const auto atPercent = [&](int when, std::function<void()> act) {
        progress.onReport = [=](int percent) {
            if (percent == when)
                act();
        };
    };
    atPercent(17, [&] { fs::remove(m_folder.path() / "v1.tif"); });
    EXPECT_EQ(write(), 0);
    EXPECT_NE(error().find("v1.tif"), std::string::npos) << error();
    m_before.erase(std::find(m_before.begin(), m_before.end(), "v1.tif"));
    expectNothingChanged();

    // A file cut short after it was listed, and one that grew (it would go into the job cut short).
    for (std::uintmax_t size : {100, 5000}) {
        m_folder.write("v1.tif", pattern(1510, 2));
        atPercent(35, [&, size] { fs::resize_file(m_folder.path() / "v1.tif", size); });
        EXPECT_EQ(write(), 0) << size;
        EXPECT_FALSE(fs::exists(job()));
    }

    m_folder.write("big.tif", pattern(3 << 20, 5));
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

TEST_F(JobFileFailure, CancelAtEveryPollLeavesNoJobFile)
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
    {
        std::ofstream(huge, std::ios::binary);
    }
    fs::resize_file(huge, std::uint64_t(1) << 32);
    ARecordingProgress progress;
    AScopedProgressSink scoped(&progress);

    EXPECT_EQ(write({"pkg.vxv", "v0.tif", "huge.tif"}), 0);
    EXPECT_NE(error().find("4 GiB"), std::string::npos) << error();
    EXPECT_TRUE(progress.reports().empty());  // refused before the job began
    EXPECT_EQ(fs::file_size(huge), std::uint64_t(1) << 32);
    fs::remove(huge);
    expectNothingChanged();
}

TEST_F(JobFileFailure, NamesThatLeaveTheFolderOrAJobPathThatIsASourceAreRefused)
{
    TempFolder outside;
    outside.write("secret.txt", "not part of the package");
    const std::string relative = "../" + outside.path().filename().string() + "/secret.txt";
    for (const std::string& name :
         {relative, outside.str("secret.txt"), std::string("views/../../x"), std::string("..\\secret.txt"),
          std::string("C:\\secret.txt"), std::string()}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(write({"pkg.vxv", name}), 0);
        expectNothingChanged();
    }

    // A job path that is one of the sources is never touched, whichever name is refused first.
    const fs::path target = m_folder.path() / "v2.tif";
    EXPECT_EQ(writeJob(m_folder, m_names, target), 0);
    EXPECT_NE(error().find("v2.tif"), std::string::npos) << error();
    expectNothingChanged();
    const std::string climbing = "../" + m_folder.path().filename().string() + "/v2.tif";
    for (const std::vector<std::string>& names :
         {std::vector<std::string>{"missing", "v2.tif"}, std::vector<std::string>{"../elsewhere", "v2.tif"},
          std::vector<std::string>{climbing}, std::vector<std::string>{target.string()}}) {
        SCOPED_TRACE(names.front());
        EXPECT_EQ(writeJob(m_folder, names, target), 0);
        expectNothingChanged();
    }

    // Dots inside names are fine.
    m_folder.write("views/..a.tif", "dots");
    EXPECT_EQ(write({"pkg.vxv", "./views/..a.tif"}), 1) << error();
}

// Every storage call failing in turn is swept on the image's job file road; here the job writes
// with its progress moving over the files.

namespace {

// A job file laid out by hand (libgsf's writer): the names list and each file's stream as given.
void writeCraftedJob(const fs::path& path, const std::vector<std::string>& names,
                     const std::vector<std::string>& streams)
{
    gsf_init();
    GsfOutput* output = gsf_output_stdio_new(path.c_str(), nullptr);
    GsfOutfile* root = gsf_outfile_msole_new(output);
    auto element = [&](const std::string& name, const std::string& bytes) {
        GsfOutput* storage = gsf_outfile_new_child(root, name.c_str(), TRUE);
        GsfOutput* stream = gsf_outfile_new_child(GSF_OUTFILE(storage), name.c_str(), FALSE);
        gsf_output_write(stream, bytes.size(), reinterpret_cast<const guint8*>(bytes.data()));
        for (GsfOutput* done : {stream, storage}) {
            gsf_output_close(done);
            g_object_unref(done);
        }
    };
    std::string list = le32(static_cast<std::uint32_t>(names.size()));
    for (const std::string& name : names)
        list += std::string(1, static_cast<char>(name.size())) + name;
    element("File Names", list);
    for (std::size_t i = 0; i < streams.size(); ++i)
        element("File #" + std::to_string(i), streams[i]);
    gsf_output_close(GSF_OUTPUT(root));
    g_object_unref(root);
    g_object_unref(output);
}

}  // namespace

TEST(VXPJobReader, RefusesNamesThatLeaveTheFolderAndFilesCutShortOrMissing)
{
    TempFolder folder;
    const fs::path job = folder.path() / "job.vxp";
    const std::string ten = le32(10) + "0123456789";
    for (const auto& [names, streams, error] :
         {std::tuple(std::vector<std::string>{"ok.vxv", "../escape.tif"}, std::vector<std::string>{ten, ten},
                     "leaves its folder"),
          std::tuple(std::vector<std::string>{"views\\..\\..\\escape.tif"}, std::vector<std::string>{ten},
                     "leaves its folder"),
          std::tuple(std::vector<std::string>{"a.vxv"}, std::vector<std::string>{le32(100) + "0123456789"},
                     "cut short"),
          std::tuple(std::vector<std::string>{"a.vxv", "b.tif"}, std::vector<std::string>{ten}, "lacks")}) {
        SCOPED_TRACE(names.back());
        writeCraftedJob(job, names, streams);
        TempFolder unpacked;
        VXPJobReader reader;
        const gxv::Status refused = reader.unpack(job.string(), unpacked.str() + "/inner");
        EXPECT_NE(refused.reason().find(error), std::string::npos) << refused.reason();
        EXPECT_FALSE(fs::exists(unpacked.path() / "escape.tif"));
        EXPECT_FALSE(fs::exists(folder.path().parent_path() / "escape.tif"));
    }
}
