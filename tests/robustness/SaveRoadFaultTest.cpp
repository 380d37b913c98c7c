// Every road that writes a package, a job file or a document, with each call of the file layer
// failing in turn: a failed road is told, leaves what was on disk whole (or nothing where there
// was nothing) and what was in memory as it was, and then succeeds.
#include "RoadTestSupport.h"

#include <gmock/gmock.h>
#include "support/DiskFullScope.h"

#include "composition/AVXComposition.h"
#include "filters/AVXVExportFilter.h"
#include "image/AVXProductionParams.h"

#include "host/core/AFile.h"
#include "host/model/ADatabase.h"
#include "host/model/ADocument.h"
#include "mfc/AfxMessageLog.h"
#include "mfc/CScriptedResponder.h"

namespace {

using namespace robust;
using ::testing::ElementsAre;
using ::testing::StartsWith;

// The one message of a failed road: its text, then the reason on a line of its own.
void expectToldOnce(const std::string& text)
{
    EXPECT_THAT(AfxMessageLog::instance().texts(), ElementsAre(StartsWith(text + "\n")));
}

// The host's export: the filter opens the target, then is given the object to write into it.
int exportThroughFilter(AVXVExportFilter& filter, const fs::path& target, AObject* object)
{
    AFilePath path(target.string());
    std::unique_ptr<AFile> file(filter.openFile(path));
    return file ? filter.exportFile(file.get(), object) : 0;
}

std::string exportFailed(const fs::path& target)
{
    return "Failed to export view package " + target.string() + ".";
}

// The edited image written by a save to its own package, or by a copy or an export (a save as)
// to target, over an older package or where nothing is.
enum class Way {
    Save,
    Copy,
    Export
};
class SaveCase : public EditedImageCase {
public:
    SaveCase(Way way, const fs::path& own, const fs::path& target = {}, bool over = true)
        : EditedImageCase(own), m_way(way), m_target(way == Way::Save ? own : target),
          m_older(way != Way::Save && over ? framesOf(*savedImage(target, 4)) : Frames{})
    {
        if (!over) {
            fs::remove_all(target.parent_path());
            fs::create_directories(target.parent_path());
        }
    }
    int run() override
    {
        if (m_way == Way::Export)
            return exportThroughFilter(m_filter, m_target, m_image.get());
        return m_way == Way::Copy ? m_image->saveCopyAs(AFilePath(m_target.string()), nullptr)
                                  : m_image->save(nullptr);
    }
    void expectDone() override
    {
        // A copy leaves the image on its own package, still to be saved there; an export moves it.
        EXPECT_EQ(
            std::tuple(framesOnDisk(m_target), m_image->getFilePath().str(), bool(m_image->isModified())),
            std::tuple(m_edited, (m_way == Way::Export ? m_target : m_vxv).string(), m_way == Way::Copy));
        if (m_way != Way::Save) {
            EXPECT_EQ(framesOnDisk(m_vxv), m_saved);
        }
    }
    void expectKept(const Snapshot& before, const Snapshot& now) override
    {
        // Where nothing was, the file the filter opened for the host is gone again.
        RoadCase::expectKept(before, now);
        if (m_way != Way::Save && m_older.empty())
            EXPECT_FALSE(fs::exists(m_target));
        else
            EXPECT_EQ(framesOnDisk(m_target), m_way == Way::Save ? m_saved : m_older);
        expectImageKept();
        if (m_way == Way::Export)
            expectToldOnce(exportFailed(m_target));
    }

private:
    Way m_way;
    fs::path m_target;
    Frames m_older;
    AVXVExportFilter m_filter;
};

// The job file road saves the package first, then writes the job file: the package is always
// wholly old or wholly new, and only a complete job file replaces the older one.
class JobCase : public EditedImageCase {
public:
    JobCase(const fs::path& vxv, const fs::path& job) : EditedImageCase(vxv), m_job(job)
    {
        fs::create_directories(job.parent_path());
        std::ofstream(job, std::ios::binary | std::ios::trunc) << "the job file of yesterday";
    }
    int run() override
    {
        AFilePath target(m_job.string());
        return m_image->saveAsVXP(target, nullptr);
    }
    void expectDone() override
    {
        EXPECT_EQ(framesOnDisk(m_vxv), m_edited);
        EXPECT_GT(vxdoc::fileBytes(m_job).size(), 512u) << "the job file of yesterday stayed";
    }
    void expectKept(const Snapshot& before, const Snapshot& now) override
    {
        const std::string job = fs::relative(m_job, m_job.parent_path().parent_path()).string();
        const Frames onDisk = framesOnDisk(m_vxv);
        EXPECT_TRUE(onDisk == m_saved || onDisk == m_edited)
            << "the package is neither the old nor the new one";
        EXPECT_EQ(now.count(job) ? now.at(job) : "<gone>", before.at(job)) << "the old job file";
        EXPECT_EQ(framesOf(*m_image), m_edited);
    }

private:
    fs::path m_job;
};

AVXImage* firstImage(const ADocument& document)
{
    ADatabase* db = document.getDatabase();
    return db ? dynamic_cast<AVXImage*>(db->getChildAt(0)) : nullptr;
}

// The frames of the image a freshly opened copy of the document shows; empty when it cannot.
Frames framesOfDocument(const fs::path& path)
{
    ADocument document;
    if (!document.openFromFile(AFilePath(path.string())))
        return {};
    const AVXImage* image = firstImage(document);
    return image && image->isLoaded() ? framesOf(*image) : Frames{};
}

// docs/D.gxd, an older document on the four-view package docs/B/Q.vxv, saved over by a new
// document whose image came from docs/A/P.vxv and got a fourth frame, so its package is asked
// to be written first. The document is written beside its target and moved over it whole.
class DocumentSaveCase : public RoadCase {
public:
    explicit DocumentSaveCase(const fs::path& docs) : m_docs(docs)
    {
        fs::remove_all(docs);
        fs::create_directories(docs / "A");
        fs::create_directories(docs / "B");
        {
            ADocument older;
            older.getDatabase()->insertObject(
                vxdoc::savedImage((docs / "B" / "Q.vxv").string(), 4, kWidth, kHeight));
            EXPECT_EQ(older.saveToFile(AFilePath(docPath().string())), 1) << older.lastError().c_str();
            m_olderFrames = framesOf(*firstImage(older));
        }
        m_image = vxdoc::savedImage(package().string(), 3, kWidth, kHeight);
        m_saved = framesOf(*m_image);
        EXPECT_EQ(m_image->onInsertFrame(vxdoc::patternBitmap(kWidth, kHeight, 8), 3), 1);
        m_edited = framesOf(*m_image);
        m_document.getDatabase()->insertObject(m_image);
        m_document.setModified(true);
    }
    int run() override
    {
        m_user.answerMessage("Write view package", IDYES);
        return m_document.saveToFile(AFilePath(docPath().string()));
    }
    // The package is whole: the edited frames, or, when their write failed and the user was
    // told so, the frames saved before, with the image still to be written.
    void expectDone() override
    {
        const Frames package = framesOnDisk(this->package());
        EXPECT_EQ(framesOfDocument(docPath()), package);
        bool told = false;
        for (const std::string& message : AfxMessageLog::instance().texts())
            told |= message.rfind("Unable to write view package to disk.\n", 0) == 0;
        EXPECT_EQ(std::tuple(package, bool(m_image->isModified()), bool(m_document.isModified()),
                             m_document.getFilePath().str(), framesOnDisk(m_docs / "B" / "Q.vxv")),
                  std::tuple(told ? m_saved : m_edited, told, false, docPath().string(), m_olderFrames));
    }
    // The package was asked for before the document's own bytes, so it may already be the new
    // one, but whole; everything else is as it was.
    void expectKept(const Snapshot& before, const Snapshot& now) override
    {
        auto outsidePackage = [](Snapshot files) {
            std::erase_if(files, [](const auto& entry) { return entry.first.rfind("A", 0) == 0; });
            return files;
        };
        EXPECT_EQ(outsidePackage(now), outsidePackage(before));
        EXPECT_EQ(framesOfDocument(docPath()), m_olderFrames);
        const Frames package = framesOnDisk(this->package());
        EXPECT_TRUE(package == m_saved || package == m_edited) << "the package is neither old nor new";
        EXPECT_EQ(std::tuple(m_document.lastError().IsEmpty(), bool(m_document.isModified()),
                             m_document.getFilePath().str() == docPath().string(), framesOf(*m_image)),
                  std::tuple(false, true, false, m_edited));
    }

private:
    fs::path docPath() const { return m_docs / "D.gxd"; }
    fs::path package() const { return m_docs / "A" / "P.vxv"; }

    fs::path m_docs;
    CScriptedResponder m_user;
    AfxResponderScope m_scope{m_user};
    // Declared after the responder: the document's images may still ask while it goes.
    ADocument m_document;
    AVXImage* m_image = nullptr;
    Frames m_olderFrames, m_saved, m_edited;
};

class SaveRoadFaultTest : public RoadTest {
public:
    using RoadTest::docs;
    using RoadTest::tmp;
    fs::path own() const { return docs() / "A" / "P.vxv"; }
    fs::path older() const { return docs() / "B" / "Q.vxv"; }
    vxdoc::ModuleClassesScope m_classes;
};

// One row a road: how to make a fresh case, and whether some fault must be got over (calls the
// road retries or can do without) rather than fail it.
struct Road {
    const char* name;
    std::function<std::unique_ptr<RoadCase>(SaveRoadFaultTest&)> make;
    bool failsSomewhere = true;
    bool survivesSomewhere = false;
};

class SaveRoadSweep : public SaveRoadFaultTest, public ::testing::WithParamInterface<Road> {};

TEST_P(SaveRoadSweep, IsWholeOrNothing)
{
    const SweepCount count = sweep([&] { return GetParam().make(*this); });
    if (GetParam().failsSomewhere) {
        EXPECT_GT(count.failed, 0);
    }
    if (GetParam().survivesSomewhere) {
        EXPECT_GT(count.survived, 0);
    }
}

// The document's package files are written by the production library itself, out of the
// switch's reach. (The motion view tool reaches only a look at the working folder, whose
// failure it gets over; its failures are the tool tests'.)
// clang-format off
INSTANTIATE_TEST_SUITE_P(Roads, SaveRoadSweep, ::testing::Values(
    Road{"Save", [](auto& t) { return std::make_unique<SaveCase>(Way::Save, t.own()); }},
    Road{"SaveCopyAsOverAnOlderPackage", [](auto& t) { return std::make_unique<SaveCase>(Way::Copy, t.own(), t.older()); }},
    Road{"ExportOverAnOlderPackage", [](auto& t) { return std::make_unique<SaveCase>(Way::Export, t.own(), t.older()); }},
    Road{"ExportToANewName", [](auto& t) { return std::make_unique<SaveCase>(Way::Export, t.own(), t.docs() / "C" / "New.vxv", false); }},
    Road{"JobFileOverAnOlderOne", [](auto& t) { return std::make_unique<JobCase>(t.own(), t.docs() / "jobs" / "P.vxp"); }},
    Road{"DocumentOverAnOlderOne", [](auto& t) { return std::make_unique<DocumentSaveCase>(t.docs()); }, true, true}),
    [](const ::testing::TestParamInfo<Road>& info) { return std::string(info.param.name); });
// clang-format on

// A member of a composite view: views pattern frames, printing as wide as it
// is at 20 dpi, moved by (x, y) inches.
AVXImage* memberImage(int views, int width, int height, double x, double y)
{
    AVXImage* image = vxdoc::newImage(views, width, height);
    AVXProductionParams params;
    image->getProductionParams(params);
    params.m_width = width / 20.0;
    image->setProductionParams(params);
    image->move(x, y);
    return image;
}

// A composite view flattened without prompts into an older package goes the export road
// swept above; the flatten itself writes through the production library into the temporary
// folder, out of the switch's reach: a disk that fills up while its views are written stands in.
TEST_F(SaveRoadFaultTest, AFlattenThatFailsKeepsTheOlderPackageAndLeavesNothing)
{
    const Frames previous = framesOf(*savedImage(older(), 4));
    {
        AVXComposition composition;
        // Views of 64 x 64 pixels need 12 KiB each; no file may grow past 4 KiB.
        EXPECT_TRUE(composition.insertChild(memberImage(3, 64, 64, 0.0, 0.0)));
        EXPECT_TRUE(composition.insertChild(memberImage(1, 4, 4, 0.1, 0.1)));
        AVXVExportFilter filter;
        filter.setNoPrompt(1);
        const Snapshot before = folderSnapshot(docs());
        {
            DiskFullScope full(4096);
            ASSERT_TRUE(full.active());
            EXPECT_EQ(exportThroughFilter(filter, older(), &composition), 0);
        }
        EXPECT_EQ(folderSnapshot(docs()), before);
        EXPECT_EQ(framesOnDisk(older()), previous);
        expectToldOnce(exportFailed(older()));
        EXPECT_EQ(composition.getChildren().GetCount(), 2);
        EXPECT_EQ(exportThroughFilter(filter, older(), &composition), 1);
        EXPECT_EQ(framesOnDisk(older()).size(), 3u);
    }
    // The half-flattened package went with the failure, the members' working copies with them.
    EXPECT_EQ(folderSnapshot(tmp()), Snapshot{});
}

}  // namespace
