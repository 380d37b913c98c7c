// The 3D image's own roads to disk (save, save as, save a copy, the job file) after frames were
// inserted and removed, with each call of the file layer failing in turn: a failed road leaves
// every package and job file as it was and the edited frames in memory, and then succeeds.
#include "RoadTestSupport.h"

#include "host/AFilePath.h"

namespace {

using namespace robust;

constexpr int kWidth = 12;
constexpr int kHeight = 8;

// A 3D image saved at docs/A/P.vxv with three frames, then edited: a new frame put in at 1 and
// the first frame taken out, so every view of the package changes.
class EditedImage {
public:
    explicit EditedImage(const fs::path& vxv)
    {
        fs::remove_all(vxv.parent_path());
        fs::create_directories(vxv.parent_path());
        m_image = savedImage(vxv, 3, kWidth, kHeight);
        m_saved = framesOf(*m_image);
        EXPECT_EQ(m_image->onInsertFrame(vxdoc::patternBitmap(kWidth, kHeight, 9), 1), 1);
        EXPECT_EQ(m_image->onDeleteFrame(0), 1);
        m_edited = framesOf(*m_image);
        EXPECT_NE(m_edited, m_saved);
    }

    OpenImage& operator*() { return *m_image; }
    OpenImage* operator->() { return m_image.get(); }
    const Frames& saved() const { return m_saved; }
    const Frames& edited() const { return m_edited; }

private:
    std::unique_ptr<OpenImage> m_image;
    Frames m_saved;
    Frames m_edited;
};

class ImageSaveFaultTest : public RoadTest {
protected:
    fs::path own() const { return docs() / "A" / "P.vxv"; }
    fs::path other() const { return docs() / "B" / "Q.vxv"; }

    // An older package at docs/B/Q.vxv that a save as must replace whole or not at all.
    void putOlderPackageAtOther()
    {
        fs::remove_all(other().parent_path());
        fs::create_directories(other().parent_path());
        m_older = framesOf(*savedImage(other(), 4, kWidth, kHeight));
    }
    Frames m_older;
};

class SaveCase : public RoadCase {
public:
    explicit SaveCase(const fs::path& vxv) : m_vxv(vxv), m_image(vxv) {}
    int run() override { return m_image->save(nullptr); }
    void expectDone() override
    {
        EXPECT_EQ(framesOnDisk(m_vxv), m_image.edited());
        EXPECT_FALSE(m_image->isModified());
    }
    void expectKept(const std::map<std::string, std::string>& before,
                    const std::map<std::string, std::string>& now) override
    {
        RoadCase::expectKept(before, now);
        EXPECT_EQ(framesOnDisk(m_vxv), m_image.saved());
        EXPECT_EQ(framesOf(*m_image), m_image.edited());
        EXPECT_TRUE(m_image->isModified());
    }

private:
    fs::path m_vxv;
    EditedImage m_image;
};

TEST_F(ImageSaveFaultTest, SaveAfterFrameEditsIsWholeOrNothing)
{
    const SweepCount count = sweep([&] { return std::make_unique<SaveCase>(own()); });
    EXPECT_GT(count.failed, 5);
}

// Save as and save a copy write the same edited image to B, which holds an older package.
class SaveAsCase : public RoadCase {
public:
    SaveAsCase(const fs::path& own, const fs::path& other, const Frames& older, bool copy)
        : m_own(own), m_other(other), m_older(older), m_copy(copy), m_image(own)
    {
    }
    int run() override
    {
        const AFilePath target(m_other.string());
        return m_copy ? m_image->saveCopyAs(target, nullptr) : m_image->saveAs(target, nullptr);
    }
    void expectDone() override
    {
        EXPECT_EQ(framesOnDisk(m_other), m_image.edited());
        EXPECT_EQ(framesOnDisk(m_own), m_image.saved());
        // A copy leaves the image on its own package, still to be saved there.
        const fs::path path = m_copy ? m_own : m_other;
        EXPECT_EQ(m_image->getFilePath().str(), path.string());
        EXPECT_EQ(m_image->isModified(), m_copy);
    }
    void expectKept(const std::map<std::string, std::string>& before,
                    const std::map<std::string, std::string>& now) override
    {
        RoadCase::expectKept(before, now);
        EXPECT_EQ(framesOnDisk(m_other), m_older);
        EXPECT_EQ(m_image->getFilePath().str(), m_own.string());
        EXPECT_EQ(framesOf(*m_image), m_image.edited());
        // The image still saves to its own place.
        EXPECT_TRUE(m_image->isModified());
    }

private:
    fs::path m_own, m_other;
    Frames m_older;
    bool m_copy;
    EditedImage m_image;
};

TEST_F(ImageSaveFaultTest, SaveAsOverAnOlderPackageIsWholeOrNothing)
{
    const SweepCount count = sweep([&] {
        putOlderPackageAtOther();
        return std::make_unique<SaveAsCase>(own(), other(), m_older, false);
    });
    EXPECT_GT(count.failed, 5);
}

TEST_F(ImageSaveFaultTest, SaveCopyAsOverAnOlderPackageIsWholeOrNothing)
{
    const SweepCount count = sweep([&] {
        putOlderPackageAtOther();
        return std::make_unique<SaveAsCase>(own(), other(), m_older, true);
    });
    EXPECT_GT(count.failed, 5);
}

// The job file road saves the package first, then writes the job file. A failure may come
// after the package is saved: then the package is completely the new one, never a mixture.
// When the package save fails the job file is not touched; when the job file write fails
// no job file is left at all, so that an older one is never taken for the job that failed.
class JobCase : public RoadCase {
public:
    JobCase(const fs::path& vxv, const fs::path& job) : m_vxv(vxv), m_job(job), m_image(vxv) {}
    int run() override
    {
        AFilePath target(m_job.string());
        return m_image->saveAsVXP(target, nullptr);
    }
    void expectDone() override
    {
        EXPECT_EQ(framesOnDisk(m_vxv), m_image.edited());
        const auto bytes = vxdoc::fileBytes(m_job);
        ASSERT_GT(bytes.size(), 512u);
        // The signature of a compound file, and not the old job's text.
        EXPECT_EQ(uint8_t(bytes[0]), 0xD0);
        EXPECT_EQ(uint8_t(bytes[1]), 0xCF);
    }
    void expectKept(const std::map<std::string, std::string>& before,
                    const std::map<std::string, std::string>& now) override
    {
        const std::string job = fs::relative(m_job, m_job.parent_path().parent_path()).string();
        ASSERT_TRUE(before.count(job));
        const Frames onDisk = framesOnDisk(m_vxv);
        EXPECT_TRUE(onDisk == m_image.saved() || onDisk == m_image.edited())
            << "the package is neither the old nor the new one";
        if (onDisk == m_image.saved()) {
            EXPECT_EQ(now.count(job) ? now.at(job) : "<gone>", before.at(job)) << "the old job file";
        } else {
            EXPECT_FALSE(now.count(job)) << "a job file is left after the job file write failed";
        }
        EXPECT_EQ(framesOf(*m_image), m_image.edited());
    }

private:
    fs::path m_vxv, m_job;
    EditedImage m_image;
};

TEST_F(ImageSaveFaultTest, JobFileRoadLeavesNoJobFileAndAWholePackage)
{
    fs::create_directories(docs() / "jobs");
    const fs::path job = docs() / "jobs" / "P.vxp";
    const SweepCount count = sweep([&] {
        std::ofstream(job, std::ios::binary | std::ios::trunc) << "the job file of yesterday";
        return std::make_unique<JobCase>(own(), job);
    });
    EXPECT_GT(count.failed, 5);
}

}  // namespace
