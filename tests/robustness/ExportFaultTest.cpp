// The views package export filter with each call of the file layer failing in turn: a 3D image
// exported over an older package or to a new name, and a composite view flattened and
// exported over an older package. A failed export is told, leaves the older package whole
// (or no file at all where there was none) and the image on its own package; a retry exports.
#include "RoadTestSupport.h"

#include <gmock/gmock.h>
#include "support/DiskFullScope.h"

#include "composition/AVXComposition.h"
#include "filters/AVXVExportFilter.h"
#include "image/AVXProductionParams.h"

#include "host/core/AFile.h"
#include "mfc/AfxMessageLog.h"

namespace {

using namespace robust;

const auto exportFailedText = [](const fs::path& target) -> std::string {
    return "Failed to export view package " + target.string() + ".";
};

// The host's export: the filter opens the target, then is given the object to write into it.
int exportThroughFilter(AVXVExportFilter& filter, const fs::path& target, AObject* object)
{
    AFilePath path(target.string());
    std::unique_ptr<AFile> file(filter.openFile(path));
    return file ? filter.exportFile(file.get(), object) : 0;
}

class ExportFaultTest : public RoadTest {
protected:
    fs::path own() const { return docs() / "A" / "P.vxv"; }
    fs::path older() const { return docs() / "B" / "Q.vxv"; }
};

// A saved and edited 3D image exported at target, where an older package (older frames) or
// nothing is.
class ImageExportCase : public EditedImageCase {
public:
    ImageExportCase(const fs::path& own, const fs::path& target, Frames older)
        : EditedImageCase(own), m_target(target), m_older(std::move(older))
    {
        fs::create_directories(target.parent_path());
    }
    int run() override { return exportThroughFilter(m_filter, m_target, m_image.get()); }
    void expectDone() override
    {
        EXPECT_EQ(framesOnDisk(m_target), m_edited);
        EXPECT_EQ(framesOnDisk(m_vxv), m_saved);
        // As with Save As, the image now refers to the exported package.
        EXPECT_EQ(m_image->getFilePath().str(), m_target.string());
        EXPECT_FALSE(m_image->isModified());
    }
    void expectKept(const Snapshot& before, const Snapshot& now) override
    {
        // Where nothing was, the file the filter opened for the host is gone again.
        RoadCase::expectKept(before, now);
        if (m_older.empty())
            EXPECT_FALSE(fs::exists(m_target));
        else
            EXPECT_EQ(framesOnDisk(m_target), m_older);
        EXPECT_EQ(m_image->getFilePath().str(), m_vxv.string());
        EXPECT_EQ(framesOf(*m_image), m_edited);
        EXPECT_TRUE(m_image->isModified());
        EXPECT_THAT(AfxMessageLog::instance().texts(),
                    ::testing::ElementsAre(::testing::StartsWith(exportFailedText(m_target) + "\n")));
    }

private:
    fs::path m_target;
    Frames m_older;
    AVXVExportFilter m_filter;
};

TEST_F(ExportFaultTest, AnImageExportedOverAnOlderPackageOrToANewNameIsWholeOrNothing)
{
    const fs::path fresh = docs() / "C" / "New.vxv";
    for (bool over : {true, false}) {
        SCOPED_TRACE(over ? "over an older package" : "to a new name");
        const SweepCount count = sweep([&] {
            fs::remove_all(fresh.parent_path());
            Frames previous = over ? freshPackage(older(), 4) : Frames{};
            return std::make_unique<ImageExportCase>(own(), over ? older() : fresh, std::move(previous));
        });
        EXPECT_GT(count.failed, 0);
    }
}

// A member of a composite view: views frames of a pattern of its own, printing as wide as it
// is at 20 dpi, moved by (x, y) inches.
AVXImage* memberImage(int views, int width, int height, int seed, double x, double y)
{
    auto* image = new AVXImage();
    AObList bitmaps;
    for (int i = 0; i < views; ++i)
        bitmaps.AddTail(vxdoc::patternBitmap(width, height, seed + i));
    EXPECT_EQ(image->create(bitmaps, nullptr), 1);
    AVXProductionParams params;
    image->getProductionParams(params);
    params.m_width = width / 20.0;
    image->setProductionParams(params);
    image->move(x, y);
    return image;
}

// A composite view of a three-view image and a small one on it, flattened without prompts
// into the package at target.
class CompositionExportCase : public RoadCase {
public:
    CompositionExportCase(const fs::path& target, Frames older, const Frames* flattened, int width = kWidth,
                          int height = kHeight)
        : m_target(target), m_older(std::move(older)), m_flattened(flattened)
    {
        EXPECT_TRUE(m_composition.insertChild(memberImage(3, width, height, 0, 0.0, 0.0)));
        EXPECT_TRUE(m_composition.insertChild(memberImage(1, 4, 4, 20, 0.1, 0.1)));
        m_filter.setNoPrompt(1);
    }
    int run() override { return exportThroughFilter(m_filter, m_target, &m_composition); }
    void expectDone() override
    {
        const Frames onDisk = framesOnDisk(m_target);
        EXPECT_EQ(onDisk.size(), 3u);
        EXPECT_NE(onDisk, m_older);
        if (m_flattened) {
            EXPECT_EQ(onDisk, *m_flattened) << "a flatten that differs from the fault-free one";
        }
    }
    void expectKept(const Snapshot& before, const Snapshot& now) override
    {
        RoadCase::expectKept(before, now);
        EXPECT_EQ(framesOnDisk(m_target), m_older);
        // A flatten that fails and a failed save of the flattened package are told alike.
        EXPECT_THAT(AfxMessageLog::instance().texts(),
                    ::testing::ElementsAre(::testing::StartsWith(exportFailedText(m_target) + "\n")));
        // The members are untouched, ready for the retry.
        EXPECT_EQ(m_composition.getChildren().GetCount(), 2);
    }

private:
    fs::path m_target;
    Frames m_older;
    const Frames* m_flattened;
    AVXComposition m_composition;
    AVXVExportFilter m_filter;
};

TEST_F(ExportFaultTest, ACompositeViewExportedOverAnOlderPackageIsWholeOrNothing)
{
    // What the export writes when nothing fails, to hold every retried export to.
    Frames flattened;
    {
        const fs::path reference = docs() / "R" / "R.vxv";
        fs::create_directories(reference.parent_path());
        CompositionExportCase clean(reference, {}, nullptr);
        ASSERT_EQ(clean.run(), 1);
        flattened = framesOnDisk(reference);
        ASSERT_EQ(flattened.size(), 3u);
        fs::remove_all(reference.parent_path());
    }
    const SweepCount count = sweep([&] {
        Frames previous = freshPackage(older(), 4);
        return std::make_unique<CompositionExportCase>(older(), std::move(previous), &flattened);
    });
    EXPECT_GT(count.failed, 0);
}

// The flatten itself writes through the production library into the temporary folder, which
// the switch does not reach: a disk that fills up while its views are written stands in.
TEST_F(ExportFaultTest, AFlattenThatFailsKeepsTheOlderPackageAndLeavesNothing)
{
    Frames previous = freshPackage(older(), 4);
    {
        // Views of 64 x 64 pixels need 12 KiB each; no file may grow past 4 KiB.
        CompositionExportCase road(older(), previous, nullptr, 64, 64);
        const Snapshot before = folderSnapshot(docs());
        AfxMessageLog::instance().clear();
        int result = 0;
        {
            DiskFullScope full(4096);
            ASSERT_TRUE(full.active());
            result = road.run();
        }

        EXPECT_EQ(result, 0);
        road.expectKept(before, folderSnapshot(docs()));
        EXPECT_EQ(road.run(), 1);
    }
    // The half-flattened package went with the failure, the members' working copies with them.
    EXPECT_EQ(folderSnapshot(tmp()), Snapshot{});
}

}  // namespace
