// A disk that is full when a writer out of the switch's reach replaces an older file (the job file
// and the document are swept call by call): the package, the print and the previews each fail with
// the older file as it was, leave nothing half written beside it, and succeed once there is room.
#include "RoadTestSupport.h"

#include "support/DiskFullScope.h"

#include "doz/base/PackageFiles.h"

#include "host/formats/AAnimatedGifWriter.h"
#include "host/formats/ABitmapContactSheetWriter.h"

#include <cerrno>
#include <cstring>
#include <fstream>

namespace {

using namespace robust;

class DiskFullTest : public RoadTest {
protected:
    // Runs write once with a file-size limit of limit bytes (it must fail and leave the folder
    // as it was) and once without (it must succeed).
    void expectKeptThenWritten(size_t limit, const std::function<int()>& write)
    {
        const Snapshot before = folderSnapshot(docs());
        {
            DiskFullScope full(limit);
            ASSERT_TRUE(full.active());
            EXPECT_EQ(write(), 0) << "the write went through on a full disk";
        }
        EXPECT_EQ(folderSnapshot(docs()), before);
        EXPECT_EQ(leftovers(docs()), std::vector<std::string>{});
        EXPECT_EQ(write(), 1);
        EXPECT_NE(folderSnapshot(docs()), before);
        EXPECT_EQ(leftovers(docs()), std::vector<std::string>{});
    }

    vxdoc::ModuleClassesScope m_classes;
};

TEST_F(DiskFullTest, EveryWriterKeepsTheOlderFile)
{
    const fs::path vxv = docs() / "A" / "P.vxv";
    auto image = savedImage(vxv, 3);
    const Frames saved = framesOf(*image);

    // The package: its frames are in the working copy first, so only the save meets the
    // full disk.
    ASSERT_EQ(image->onInsertFrame(vxdoc::patternBitmap(kWidth, kHeight, 9), 1), 1);
    AViewsPackageWrapper* wrapper = image->getWrapper();
    fs::create_directories(docs() / "S");
    ASSERT_EQ(image->saveAs(AFilePath((docs() / "S" / "S.vxv").string()), nullptr), 1);
    fs::remove_all(docs() / "S");
    // Copied, not linked, as onto another disk; the system's reason comes with the failure.
    vx_doz::allowHardLinks(false);
    std::string why;
    expectKeptThenWritten(200, [&] {
        const int saved = wrapper->savePackageAs(vxv.string()) == 0 ? 1 : 0;
        why = saved ? why : wrapper->getLastErrorText();
        return saved;
    });
    vx_doz::allowHardLinks(true);
    EXPECT_NE(why.find(std::strerror(EFBIG)), std::string::npos) << why;
    EXPECT_EQ(framesOnDisk(vxv), framesOf(*image));
    EXPECT_NE(framesOnDisk(vxv), saved);

    // The print, over an older one.
    const AFilePath print((docs() / "P.tif").string());
    std::ofstream(docs() / "P.tif") << "an older print";
    expectKeptThenWritten(256, [&] {
        const int written = image->interlaceToTIFF(print, 0.0, nullptr);
        why = written ? why : image->getLastErrorText();
        return written;
    });
    // The system's own words, not only libtiff's "Write error".
    EXPECT_NE(why.find(std::strerror(EFBIG)), std::string::npos) << why;

    // The previews, over older ones.
    std::vector<const ABitmap*> frames;
    for (int i = 0; i < image->getNumberOfFrames(); ++i)
        frames.push_back(image->getFrame(i));
    std::ofstream(docs() / "P.gif") << "an older animation";
    expectKeptThenWritten(64, [&] {
        return int(AAnimatedGifWriter::write(frames, AFilePath((docs() / "P.gif").string()), {}).isOk());
    });
    std::ofstream(docs() / "P.png") << "an older contact sheet";
    expectKeptThenWritten(64, [&] {
        return int(
            ABitmapContactSheetWriter::write(frames, AFilePath((docs() / "P.png").string()), {}).isOk());
    });
}

}  // namespace
