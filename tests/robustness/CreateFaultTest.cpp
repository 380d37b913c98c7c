// Roads that make new files out of a document's content, with each call of the file layer
// failing in turn: Create Motion View writing the new package of the selected pictures, and
// interlacing a 3D image into a TIFF over an older print. A failure leaves no half package,
// staging folder or temporary file, the document as it was and an older print whole.
#include "RoadTestSupport.h"

#include <gmock/gmock.h>
#include "support/DiskFullScope.h"

#include "tools/AMotionViewCreateTool.h"

#include "host/model/ADatabase.h"
#include "host/model/ADocView.h"
#include "host/model/ADocument.h"
#include "host/model/ASelection.h"
#include "mfc/AfxMessageLog.h"
#include "mfc/CScriptedResponder.h"
#include "mfc/DialogScript.h"

namespace {

using namespace robust;

constexpr UINT kMotionSettingsDialog = 10511;

// Two selected pattern pictures in a document of their own, made into a 3D image by the tool.
class MotionViewCase : public RoadCase {
public:
    explicit MotionViewCase(const fs::path& tmp) : m_tmp(tmp)
    {
        ADocView::SetActiveView(&m_view);
        for (int i = 0; i < 2; ++i) {
            ABitmap* picture = vxdoc::patternBitmap(kWidth, kHeight, i);
            EXPECT_TRUE(m_document.getDatabase()->insertChild(picture));
            m_view.getSelection()->addSelection(picture, 0, 0);
            m_pictures.push_back(picture);
            m_frames.push_back(pixelsOf(*picture));
        }
    }
    ~MotionViewCase() override { ADocView::SetActiveView(nullptr); }

    int run() override
    {
        m_user.addDialog(kMotionSettingsDialog, DialogScript().type(1002, "Waves").ok());
        AMotionViewCreateTool tool;
        return tool.onToolStart();
    }
    void expectDone() override
    {
        const std::vector<ARoot*> now = children();
        ASSERT_EQ(now.size(), 1u);
        auto* image = dynamic_cast<AVXImage*>(now[0]);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->getName(), "Waves");
        EXPECT_EQ(framesOf(*image), m_frames);
        EXPECT_EQ(m_document.getUndoList().undoCount(), 1);
    }
    void expectKept(const Snapshot& before, const Snapshot& now) override
    {
        RoadCase::expectKept(before, now);
        EXPECT_THAT(AfxMessageLog::instance().texts(),
                    ::testing::ElementsAre(::testing::StartsWith("Failed to create views package.\n")));
        EXPECT_EQ(children(), std::vector<ARoot*>(m_pictures.begin(), m_pictures.end()));
        for (size_t i = 0; i < m_pictures.size(); ++i)
            EXPECT_EQ(pixelsOf(*m_pictures[i]), m_frames[i]);
        EXPECT_EQ(m_view.getSelection()->numberOfSelected(), 2);
        EXPECT_EQ(m_document.getUndoList().undoCount(), 0);
        // The package that was being made is gone with everything it had begun to write.
        EXPECT_EQ(folderSnapshot(m_tmp), Snapshot{});
    }

private:
    std::vector<ARoot*> children() const
    {
        const AObList& list = m_document.getDatabase()->getChildren();
        return {list.begin(), list.end()};
    }

    fs::path m_tmp;
    CScriptedResponder m_user;
    AfxResponderScope m_scope{m_user};
    ADocument m_document;
    ADocView m_view{&m_document};
    std::vector<ABitmap*> m_pictures;
    Frames m_frames;
};

class CreateFaultTest : public RoadTest {};

TEST_F(CreateFaultTest, AFailedMotionViewLeavesThePicturesAndNoHalfPackage)
{
    // The views are written by the production library itself; of the file layer the tool
    // reaches only the look at the working folder, whose failure it gets over.
    const SweepCount count = sweep([&] { return std::make_unique<MotionViewCase>(tmp()); });
    EXPECT_GT(count.failed + count.survived, 0);
}

// A saved and edited 3D image interlaced at 125 dpi into docs/out/print.tif, where
// yesterday's print is.
class InterlaceCase : public EditedImageCase {
public:
    InterlaceCase(const fs::path& vxv, const fs::path& tiff) : EditedImageCase(vxv), m_tiff(tiff)
    {
        fs::create_directories(tiff.parent_path());
        std::ofstream(tiff, std::ios::binary | std::ios::trunc) << "yesterday's print";
    }
    int run() override { return m_image->interlaceToTIFF(AFilePath(m_tiff.string()), 125.0, nullptr); }
    void expectDone() override
    {
        const std::vector<char> bytes = vxdoc::fileBytes(m_tiff);
        ASSERT_GT(bytes.size(), 250u * 3u);
        EXPECT_TRUE((bytes[0] == 'I' && bytes[1] == 'I') || (bytes[0] == 'M' && bytes[1] == 'M'));
        EXPECT_EQ(m_image->getLastErrorText(), "");
    }
    void expectKept(const Snapshot& before, const Snapshot& now) override
    {
        RoadCase::expectKept(before, now);
        EXPECT_NE(m_image->getLastErrorText(), "");
        EXPECT_EQ(framesOf(*m_image), m_edited);
    }

private:
    fs::path m_tiff;
};

class InterlaceFaultTest : public RoadTest {
protected:
    fs::path vxv() const { return docs() / "A" / "P.vxv"; }
    fs::path tiff() const { return docs() / "out" / "print.tif"; }
};

TEST_F(InterlaceFaultTest, ADiskThatFillsUpWhileThePrintIsWrittenKeepsTheOlderPrint)
{
    // The print goes through the TIFF library, which the switch does not reach: a disk that
    // fills up while it is written stands in.
    InterlaceCase road(vxv(), tiff());
    const Snapshot before = folderSnapshot(docs());
    // No file may grow past 16 KiB; the print needs about 250 KiB.
    int result = 0;
    {
        DiskFullScope full(16 * 1024);
        ASSERT_TRUE(full.active());
        result = road.run();
    }

    EXPECT_EQ(result, 0);
    road.expectKept(before, folderSnapshot(docs()));
    EXPECT_EQ(leftovers(docs()), std::vector<std::string>{});
    EXPECT_EQ(road.run(), 1);
    road.expectDone();
}

}  // namespace
