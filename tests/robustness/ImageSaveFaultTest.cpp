// The 3D image's own roads to disk (save, save as, save a copy, the job file) after frames were
// inserted and removed, with each call of the file layer failing in turn: a failed road leaves
// every package and job file as it was and the edited frames in memory, and then succeeds.
#include "RoadTestSupport.h"

#include "host/core/AFilePath.h"

namespace {

using namespace robust;

enum class Save {
    Save,
    SaveAs,
    SaveCopyAs
};

// Save writes the edited image to its own package; save as and save a copy write it to
// another place that holds an older package (older frames).
class SaveCase : public EditedImageCase {
public:
    SaveCase(const fs::path& own, Save how, const fs::path& other = {}, Frames older = {})
        : EditedImageCase(own), m_how(how), m_target(how == Save::Save ? own : other),
          m_older(std::move(older))
    {}
    int run() override
    {
        const AFilePath target(m_target.string());
        switch (m_how) {
        case Save::Save:
            return m_image->save(nullptr);
        case Save::SaveAs:
            return m_image->saveAs(target, nullptr);
        case Save::SaveCopyAs:
            return m_image->saveCopyAs(target, nullptr);
        }
        return 0;
    }
    void expectDone() override
    {
        EXPECT_EQ(framesOnDisk(m_target), m_edited);
        if (m_how != Save::Save) {
            EXPECT_EQ(framesOnDisk(m_vxv), m_saved);
        }
        // A copy leaves the image on its own package, still to be saved there.
        const bool copy = m_how == Save::SaveCopyAs;
        EXPECT_EQ(m_image->getFilePath().str(), (copy ? m_vxv : m_target).string());
        EXPECT_EQ(m_image->isModified(), copy);
    }
    void expectKept(const Snapshot& before, const Snapshot& now) override
    {
        RoadCase::expectKept(before, now);
        EXPECT_EQ(framesOnDisk(m_target), m_how == Save::Save ? m_saved : m_older);
        EXPECT_EQ(m_image->getFilePath().str(), m_vxv.string());
        EXPECT_EQ(framesOf(*m_image), m_edited);
        EXPECT_TRUE(m_image->isModified());
    }

private:
    Save m_how;
    fs::path m_target;
    Frames m_older;
};

class ImageSaveFaultTest : public RoadTest {
protected:
    fs::path own() const { return docs() / "A" / "P.vxv"; }
    fs::path other() const { return docs() / "B" / "Q.vxv"; }
};

TEST_F(ImageSaveFaultTest, SaveAfterFrameEditsIsWholeOrNothing)
{
    const SweepCount count = sweep([&] { return std::make_unique<SaveCase>(own(), Save::Save); });
    EXPECT_GT(count.failed, 0);
}

TEST_F(ImageSaveFaultTest, SaveAsAndSaveCopyAsOverAnOlderPackageAreWholeOrNothing)
{
    for (Save how : {Save::SaveAs, Save::SaveCopyAs}) {
        SCOPED_TRACE(how == Save::SaveAs ? "save as" : "save a copy as");
        const SweepCount count = sweep([&] {
            Frames older = freshPackage(other(), 4);
            return std::make_unique<SaveCase>(own(), how, other(), std::move(older));
        });
        EXPECT_GT(count.failed, 0);
    }
}

// The job file road saves the package first, then writes the job file. A failure may come
// after the package is saved: then the package is completely the new one, never a mixture.
// Whatever fails, the older job file is kept whole: only a complete new one replaces it.
class JobCase : public EditedImageCase {
public:
    JobCase(const fs::path& vxv, const fs::path& job) : EditedImageCase(vxv), m_job(job) {}
    int run() override
    {
        AFilePath target(m_job.string());
        return m_image->saveAsVXP(target, nullptr);
    }
    void expectDone() override
    {
        EXPECT_EQ(framesOnDisk(m_vxv), m_edited);
        const auto bytes = vxdoc::fileBytes(m_job);
        ASSERT_GT(bytes.size(), 512u);
        // The signature of a compound file, and not the old job's text.
        EXPECT_EQ(uint8_t(bytes[0]), 0xD0);
        EXPECT_EQ(uint8_t(bytes[1]), 0xCF);
    }
    void expectKept(const Snapshot& before, const Snapshot& now) override
    {
        const std::string job = fs::relative(m_job, m_job.parent_path().parent_path()).string();
        ASSERT_TRUE(before.count(job));
        const Frames onDisk = framesOnDisk(m_vxv);
        EXPECT_TRUE(onDisk == m_saved || onDisk == m_edited)
            << "the package is neither the old nor the new one";
        EXPECT_EQ(now.count(job) ? now.at(job) : "<gone>", before.at(job)) << "the old job file";
        EXPECT_EQ(framesOf(*m_image), m_edited);
    }

private:
    fs::path m_job;
};

TEST_F(ImageSaveFaultTest, JobFileRoadKeepsTheOlderJobFileAndAWholePackage)
{
    fs::create_directories(docs() / "jobs");
    const fs::path job = docs() / "jobs" / "P.vxp";
    const SweepCount count = sweep([&] {
        std::ofstream(job, std::ios::binary | std::ios::trunc) << "the job file of yesterday";
        return std::make_unique<JobCase>(own(), job);
    });
    EXPECT_GT(count.failed, 0);
}

}  // namespace
