// Job files written from a package folder read back with libgsf's reader: every file byte for
// byte in its own storage and stream, the list of names in the archive's string form, a
// standard compound-file header, and the progress the user sees.
#include "VXPCompoundFileTestSupport.h"

#include "doz/ViewsPackage.h"

using namespace jobtest;

namespace {

// The job file's storages in the root: the names first, then one per file.
std::vector<std::string> expectedRoot(std::size_t files)
{
    // Sorting places every "File #" name before "File Names", because '#' sorts below 'N'. For two
    // files the result is {"File #0", "File #1", "File Names"}. "File #10" sorting before "File
    // #2" does no harm, because the reader's names are sorted the same way.
    std::vector<std::string> names{"File Names"};
    for (std::size_t i = 0; i < files; ++i)
        names.push_back("File #" + std::to_string(i));
    std::sort(names.begin(), names.end());
    return names;
}

// Takes the vector by value, so sorting never changes the caller's list. This makes root
// comparisons independent of the order in which libgsf lists children.
std::vector<std::string> sorted(std::vector<std::string> names)
{
    std::sort(names.begin(), names.end());
    return names;
}

// Checks that every file of names is in the job file exactly, each alone in its storage.
void expectFilesInJob(const JobReader& job, const TempFolder& folder, const std::vector<std::string>& names)
{
    // Any extra storage or stream beside the expected ones makes this fail, not only a missing
    // one.
    EXPECT_EQ(sorted(job.rootNames()), expectedRoot(names.size()));
    // storageNames gives nullopt for a stream, so this also checks that "File Names" is a storage
    // holding a single stream of the same name.
    EXPECT_EQ(job.storageNames("File Names"), std::vector<std::string>{"File Names"});
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string element = "File #" + std::to_string(i);
        SCOPED_TRACE(element + " = " + names[i].substr(0, 40));
        EXPECT_EQ(job.storageNames(element), std::vector<std::string>{element});
        const std::string content = folder.read(names[i]);
        const std::optional<std::string> stream = job.stream(element, element);
        ASSERT_TRUE(stream.has_value());
        // Each stream is a 4-byte little-endian length followed by the file's bytes. A 1025-byte
        // file gives a 1029-byte stream starting 01 04 00 00, and the empty file gives just four
        // zero bytes.
        EXPECT_EQ(stream->size(), 4 + content.size());
        EXPECT_TRUE(*stream == le32(static_cast<std::uint32_t>(content.size())) + content);
    }
}

}  // namespace

TEST(VXPCompoundFile, EveryFileOfAPackageReadsBackByteForByte)
{
    TempFolder folder;
    // Around the chunk size, empty, and larger than the archive's buffer.
    const std::vector<std::pair<std::string, std::size_t>> files{
        {"flower.vxv", 97}, {"flower_0.tif", 0}, {"flower_1.tif", 1024},
        {"flower_2.tif", 1025}, {"flower_3.tif", 5000}, {"flower_4.tif", 70001}};
    std::vector<std::string> names;
    for (std::size_t i = 0; i < files.size(); ++i) {
        folder.write(files[i].first, pattern(files[i].second, static_cast<unsigned>(i)));
        names.push_back(files[i].first);
    }
    const std::vector<std::string> before = folder.listing();
    TempFolder jobFolder;
    const fs::path job = jobFolder.path() / "flower.vxp";

    // createVXPCompoundFile returns 1 on success and 0 on failure. After a success the last-error
    // text is the empty string.
    ASSERT_EQ(writeJob(folder, names, job), 1) << getLastVXPCompoundFileError();
    EXPECT_STREQ(getLastVXPCompoundFileError(), "");

    JobReader reader(job);
    ASSERT_TRUE(reader.isOpen());
    expectFilesInJob(reader, folder, names);
    // The name list starts with the file count as a 32-bit little-endian value, followed by each
    // name with a one-byte length. "flower.vxv" has 10 bytes, so it is preceded by 0x0A.
    std::string expectedNames = le32(6);
    for (const std::string& name : names)
        expectedNames += static_cast<char>(name.size()) + name;
    EXPECT_EQ(reader.stream("File Names", "File Names"), expectedNames);

    // A standard compound file with 512-byte sectors, so any reader of such files opens it.
    std::ifstream in(job, std::ios::binary);
    std::string header(32, '\0');
    in.read(header.data(), 32);
    // The first eight bytes are the compound-file signature that readers check first.
    EXPECT_EQ(header.substr(0, 8), std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
    // Bytes 30 and 31 hold the header's little-endian sector shift, and 9 gives 2^9 = 512-byte
    // sectors.
    EXPECT_EQ(header.substr(30, 2), std::string("\x09\x00", 2));

    // The package is only read.
    EXPECT_EQ(folder.listing(), before);
    for (std::size_t i = 0; i < files.size(); ++i)
        EXPECT_TRUE(folder.read(files[i].first) == pattern(files[i].second, static_cast<unsigned>(i)));
}

TEST(VXPCompoundFile, RealPackageOfSeveralViews)
{
    TempFolder folder;
    vx_doz::ViewsPackage package;
    // ViewsPackage calls report success as 0, the opposite of createVXPCompoundFile.
    ASSERT_EQ(package.Create(folder.str(), "tulips", vx_doz::kFormatRGB), 0) << package.GetLastErrorText();
    ASSERT_EQ(package.SetSize(300, 40), 0) << package.GetLastErrorText();
    for (int view = 0; view < 5; ++view) {
        int index = -1;
        vx_doz::VxImage* image = package.CreateImage(&index);
        ASSERT_NE(image, nullptr) << package.GetLastErrorText();
        // Every scanline of a view holds the same row, and the seed 11 * view makes each view's
        // row differ. A view stored under the wrong index therefore fails the comparison.
        const std::string row = pattern(static_cast<std::size_t>(image->GetScanlineSize()), 11u * view);
        for (int y = 0; y < image->GetImageHeight(); ++y)
            ASSERT_EQ(image->WriteScanline(row.data(), y), 0);
        ASSERT_EQ(image->Close(), 0);
    }
    // The package's own order: its manifest, then the views.
    std::vector<std::string> names{package.GetPackageVXVFileName()};
    for (int view = 0; view < package.GetNumberOfViews(); ++view)
        names.push_back(package.GetImageFileName(view));
    TempFolder jobFolder;
    const fs::path job = jobFolder.path() / "tulips.vxp";
    AFilePath jobPath(job.string());

    // The folder passed in is the package's own path, so the names resolve to where ViewsPackage
    // wrote its files.
    ASSERT_EQ(createVXPCompoundFile(AFilePath(package.GetPackagePath()), stringArray(names), jobPath), 1)
        << getLastVXPCompoundFileError();

    JobReader reader(job);
    ASSERT_TRUE(reader.isOpen());
    // The five views plus the manifest make six files, so six "File #" storages are expected.
    EXPECT_EQ(sorted(reader.rootNames()), expectedRoot(6));
    for (std::size_t i = 0; i < names.size(); ++i) {
        std::ifstream in(fs::path(package.GetPackagePath()) / names[i], std::ios::binary);
        const std::string content(std::istreambuf_iterator<char>(in), {});
        EXPECT_GT(content.size(), 0u);
        const std::string element = "File #" + std::to_string(i);
        EXPECT_TRUE(reader.stream(element, element) == le32(static_cast<std::uint32_t>(content.size())) + content)
            << names[i];
    }
}

TEST(VXPCompoundFile, NamesOfEveryLengthAndManyFiles)
{
    TempFolder folder;
    // One byte of length up to 254; 255 and longer take the escape and a 16-bit length. A file
    // name is at most 255 bytes, so the longest names run through subfolders.
    const std::string len254 = std::string(250, 'a') + ".tif";
    const std::string len255 = std::string(251, 'b') + ".tif";
    // 200 + 1 + 96 + 4 = 301 bytes. The slash keeps each path part under 255 bytes.
    const std::string len301 = std::string(200, 'c') + "/" + std::string(96, 'd') + ".tif";
    std::vector<std::string> names{"package.vxv", len254, len255, len301};
    for (int i = 0; i < 60; ++i)
        names.push_back("views/view " + std::to_string(i) + ".tif");
    // The sizes are i * 37 % 3000, so i = 0 makes package.vxv an empty file.
    for (std::size_t i = 0; i < names.size(); ++i)
        folder.write(names[i], pattern(i * 37 % 3000, static_cast<unsigned>(i)));
    // The job is written into the source folder itself. It is not among the names, so it is not
    // packed into itself.
    const fs::path job = folder.path() / "package.vxp";

    ASSERT_EQ(writeJob(folder, names, job), 1) << getLastVXPCompoundFileError();

    JobReader reader(job);
    ASSERT_TRUE(reader.isOpen());
    expectFilesInJob(reader, folder, names);
    const std::optional<std::string> list = reader.stream("File Names", "File Names");
    ASSERT_TRUE(list.has_value());
    // Traced: the count 64 is four named files plus 60 views, and the 11-byte name gets 0x0B. 254
    // still fits the single byte 0xFE. 255 takes 0xFF then 00FF little-endian, giving FF FF 00.
    // 301 = 0x012D gives FF 2D 01. The three-byte form needs an explicit length because its NUL
    // would end a plain C string.
    std::string expected = le32(64) + "\x0B" "package.vxv" + "\xFE" + len254 +
                           std::string("\xFF\xFF\x00", 3) + len255 + "\xFF\x2D\x01" + len301;
    for (int i = 0; i < 60; ++i) {
        const std::string name = "views/view " + std::to_string(i) + ".tif";
        // Each "views/view N.tif" name is 16 or 17 bytes long, so it uses the one-byte length
        // form.
        expected += static_cast<char>(name.size()) + name;
    }
    EXPECT_TRUE(*list == expected);
}

TEST(VXPCompoundFile, EmptyListGivesOnlyTheNamesWithCountZero)
{
    TempFolder folder;
    const fs::path job = folder.path() / "empty.vxp";

    ASSERT_EQ(writeJob(folder, {}, job), 1) << getLastVXPCompoundFileError();

    JobReader reader(job);
    ASSERT_TRUE(reader.isOpen());
    // With no files the root holds only the names storage, and its stream is just a count of zero.
    EXPECT_EQ(reader.rootNames(), std::vector<std::string>{"File Names"});
    EXPECT_EQ(reader.stream("File Names", "File Names"), le32(0));
}

TEST(VXPCompoundFile, ReplacesAnExistingJobFile)
{
    TempFolder folder;
    folder.write("a.vxv", "first");
    folder.write("b.tif", pattern(3000, 1));
    const fs::path job = folder.path() / "job.vxp";
    // The old file is larger than the new job will be. The final size check therefore shows the
    // file was replaced, not partly overwritten in place.
    folder.write("job.vxp", pattern(100000, 9));  // longer than the new job file

    ASSERT_EQ(writeJob(folder, {"a.vxv", "b.tif"}, job), 1) << getLastVXPCompoundFileError();

    JobReader reader(job);
    ASSERT_TRUE(reader.isOpen());
    expectFilesInJob(reader, folder, {"a.vxv", "b.tif"});
    EXPECT_LT(fs::file_size(job), 100000u);
}

TEST(VXPCompoundFile, ProgressMovesOverTheFilesThenEndsAtAHundred)
{
    TempFolder folder;
    const std::vector<std::string> names{"p.vxv", "v0.tif", "v1.tif", "v2.tif"};
    for (const std::string& name : names)
        folder.write(name, pattern(2000, 3));
    ARecordingProgress progress;
    AScopedProgressSink scoped(&progress);

    ASSERT_EQ(writeJob(folder, names, folder.path() / "job.vxp"), 1) << getLastVXPCompoundFileError();

    // Four equal files give one report per file, spaced about 17.5 apart and truncated (0, 17, 35,
    // 52), then 100 once the job is complete. The failure tests hook these same percentages.
    EXPECT_EQ(progress.percentages(), (std::vector<int>{0, 17, 35, 52, 100}));
    for (const ARecordingProgress::Report& report : progress.reports())
        EXPECT_EQ(report.text, "Generating job file...");
    // Exactly one begin and one end bracket all the reports.
    EXPECT_EQ(progress.begins().size(), 1u);
    EXPECT_EQ(progress.endCount(), 1);
}
