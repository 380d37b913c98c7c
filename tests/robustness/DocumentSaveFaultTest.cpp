// A host document saved over an older one while its 3D image asks for its edited package to be
// written, with each call of the file layer failing in turn. The document is written beside
// its target and moved over it only when complete, so a failed document write leaves the older
// document byte for byte, still opening with its own package. A package write that fails on
// the way is told and the document still refers to the whole package that is on disk.
#include "RoadTestSupport.h"

#include "host/model/ADatabase.h"
#include "host/model/ADocument.h"
#include "mfc/AfxMessageLog.h"
#include "mfc/CScriptedResponder.h"

namespace {

using namespace robust;

constexpr const char* kUnableToWrite = "Unable to write view package to disk.";

AVXImage* firstImage(const ADocument& document)
{
    ADatabase* db = document.getDatabase();
    return db ? dynamic_cast<AVXImage*>(db->getChildAt(0)) : nullptr;
}

// The frames of the image a freshly opened copy of the document at path shows; empty when the
// document or its image cannot be opened.
Frames framesOfDocument(const fs::path& path)
{
    ADocument document;
    if (!document.openFromFile(AFilePath(path.string())))
        return {};
    const AVXImage* image = firstImage(document);
    if (!image || !image->isLoaded())
        return {};
    return framesOf(*image);
}

// The message, followed by its reason on a line of its own.
bool shown(const char* text)
{
    for (const std::string& message : AfxMessageLog::instance().texts())
        if (message.rfind(std::string(text) + "\n", 0) == 0)
            return true;
    return false;
}

// docs/D.gxd: an older document whose image is the four-view package docs/B/Q.vxv. Being
// saved over it: a new document whose image came from docs/A/P.vxv (three views) and then
// got a fourth frame, so its package is asked to be written first.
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
            EXPECT_EQ(older.saveToFile(AFilePath(docPath().string())), 1) << older.getLastError().c_str();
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

    // The document is the new one. Its package is whole: the edited frames, or, when their
    // write failed and the user was told so, the frames saved before, with the image still
    // to be written.
    void expectDone() override
    {
        const Frames package = framesOnDisk(this->package());
        EXPECT_EQ(framesOfDocument(docPath()), package);
        if (shown(kUnableToWrite)) {
            EXPECT_EQ(package, m_saved);
            EXPECT_TRUE(m_image->isModified());
        } else {
            EXPECT_EQ(package, m_edited);
            EXPECT_FALSE(m_image->isModified());
        }
        EXPECT_FALSE(m_document.isModified());
        EXPECT_EQ(m_document.getFilePath().str(), docPath().string());
        EXPECT_EQ(framesOnDisk(m_docs / "B" / "Q.vxv"), m_olderFrames);
    }

    // The older document and everything it refers to are as they were. The package was asked
    // for before the document's own bytes, so it may already be the new one, but whole.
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
        EXPECT_FALSE(m_document.getLastError().IsEmpty());
        EXPECT_TRUE(m_document.isModified());
        EXPECT_NE(m_document.getFilePath().str(), docPath().string());
        EXPECT_EQ(framesOf(*m_image), m_edited);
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

class DocumentSaveFaultTest : public RoadTest {
protected:
    vxdoc::ModuleClassesScope m_classes;
};

TEST_F(DocumentSaveFaultTest, SavingOverAnOlderDocumentKeepsItUntilTheNewOneIsWhole)
{
    const SweepCount count = sweep([&] { return std::make_unique<DocumentSaveCase>(docs()); });
    // The package write and the document's own bytes both fail somewhere; the package's files
    // themselves are written by the production library, out of this switch's reach.
    EXPECT_GT(count.failed, 0);
    EXPECT_GT(count.survived, 0);
}

}  // namespace
