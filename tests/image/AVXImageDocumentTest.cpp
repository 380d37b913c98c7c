// 3D images inside host documents: saved, closed and opened again for real, with their
// packages found at the stored path, beside a moved document, or picked by the user; the
// questions the document save asks before it touches a package; and documents or packages
// that cannot be read as written, where the user is told and nothing on disk is written over.
#include "support/FrameEditTestSupport.h"
#include "support/VxDocumentTestSupport.h"

#include "host/core/AArchive.h"
#include "host/model/ADatabase.h"
#include "host/model/ADocument.h"
#include "host/model/AFigure.h"

#include "mfc/AfxMessageBox.h"
#include "mfc/CScriptedResponder.h"

#include <gtest/gtest.h>

#include <memory>

using namespace vxdoc;

namespace {

// Another import filter of the host, for files the user may pick by mistake.
class NotesImportFilter : public AImportFilter {
public:
    NotesImportFilter() { setDescription("Notes (*.txt)\n*.txt"); }
    static ARoot* make() { return new NotesImportFilter(); }
    const AString& getClassName() const override
    {
        static const AString name("DocTestNotesImportFilter");
        return name;
    }
    ARoot* createInstance() const override { return make(); }
};

// Writes a record under the 3D image's class name with a field the image does not know.
class StrangeImageRecord : public AFigure {
public:
    explicit StrangeImageRecord(std::string path) : m_path(std::move(path)) {}
    const AString& getClassName() const override { return AVXImage::stgetClassName(); }
    ARoot* createInstance() const override { return new StrangeImageRecord(m_path); }
    int arcaSerialize(AArchive& ar) override
    {
        ar.TagStart();
        ar.Tag(1);
        ar << AString(m_path);
        ar.Tag(7);
        ar << int32_t(42);
        ar.Tag(0);
        return AFigure::arcaSerialize(ar) && ar.TagEnd();
    }

private:
    std::string m_path;
};

struct Snapshot {
    std::vector<std::vector<uint8_t>> frames;
    double depth = 0.0;
    AQuickMatrix matrix;
};

Snapshot snapshotOf(const AVXImage& image)
{
    return {editest::framePixels(image), image.getDepth(), image.getMatrix()};
}

void expectSameImage(const AVXImage* image, const Snapshot& want)
{
    ASSERT_NE(image, nullptr);
    ASSERT_TRUE(image->isLoaded());
    EXPECT_EQ(editest::framePixels(*image), want.frames);
    for (int i = 0; i < image->getNumberOfFrames(); ++i)
        EXPECT_EQ(image->getFrame(i)->getMatrix(), want.matrix) << "frame " << i;
    EXPECT_EQ(image->getDepth(), want.depth);
}

const auto imageAt = [](const ADocument& doc, int index) -> AVXImage* {
    return dynamic_cast<AVXImage*>(doc.getDatabase()->getChildAt(index));
};

std::unique_ptr<ADocument> openDocument(const std::string& path)
{
    auto doc = std::make_unique<ADocument>();
    EXPECT_EQ(doc->openFromFile(AFilePath(path)), 1) << doc->lastError().c_str();
    return doc;
}

void saveDocument(ADocument& doc, const std::string& path)
{
    ASSERT_EQ(doc.saveToFile(AFilePath(path)), 1) << doc.lastError().c_str();
}

// The one message shown: its text up to the first line break, and its type.
std::pair<std::string, UINT> onlyMessage()
{
    EXPECT_EQ(AfxMessageLog::instance().size(), 1u);
    if (AfxMessageLog::instance().size() != 1)
        return {};
    const AfxShownMessage shown = AfxMessageLog::instance().messages()[0];
    return {shown.text, shown.type};
}

const auto missingQuestion = [](const std::string& stored) -> std::string {
    return "The view package " + stored + " does not exist.\nDo you want to find it?";
};

class AVXImageDocumentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        static const bool notes = AClassRegistry::registerClass(
            "DocTestNotesImportFilter", &NotesImportFilter::make, kExportImportFilter);
        (void)notes;
        AfxMessageLog::instance().clear();
        fs::create_directories(dir.path() / "work");
    }

    // A saved document at work/doc.gxd holding an image whose package (3 views, depth 1.5,
    // moved and scaled) is at vxvPath, then a bitmap.
    Snapshot saveOneImageDocument(const std::string& vxvPath)
    {
        fs::create_directories(fs::path(vxvPath).parent_path());
        ADocument doc;
        AVXImage* image = savedImage(vxvPath, 3, 12, 8);
        image->setDepth(1.5);
        image->move(1.0, 2.0);
        image->scale(AFPoint(1.0, 2.0), 2.0, 0.5);
        doc.getDatabase()->insertObject(image);
        doc.getDatabase()->insertObject(patternBitmap(5, 2, 1));
        saveDocument(doc, docPath());
        EXPECT_TRUE(shownTexts().empty());
        return snapshotOf(*image);
    }

    std::string docPath() const { return dir.str("work/doc.gxd"); }

    ModuleClassesScope moduleClasses;
    TempFolder dir;
    CScriptedResponder responder;
    AfxResponderScope scope{responder};
};

}  // namespace

TEST_F(AVXImageDocumentTest, ImagesComeBackAfterReopeningAndAfterTheFolderMoved)
{
    fs::create_directories(dir.path() / "fixed");
    Snapshot beside, fixed;
    {
        ADocument doc;
        AVXImage* a = savedImage(dir.str("work/harbour.vxv"), 3, 24, 16, 2.0f, 62.5f);
        a->setDepth(1.5);
        a->move(1.0, 2.0);
        AVXImage* b = savedImage(dir.str("fixed/dunes.vxv"), 2, 10, 20, 1.25f, 40.0f);
        b->setDepth(-0.25);
        b->scale(AFPoint(0, 0), 2.0, 3.0);
        beside = snapshotOf(*a);
        fixed = snapshotOf(*b);
        doc.getDatabase()->insertObject(a);
        doc.getDatabase()->insertObject(b);
        saveDocument(doc, docPath());
    }
    {
        auto doc = openDocument(docPath());
        expectSameImage(imageAt(*doc, 0), beside);
        expectSameImage(imageAt(*doc, 1), fixed);
    }

    // The document's folder moves with the package in it; the other package stays put.
    fs::rename(dir.path() / "work", dir.path() / "moved");
    const std::string movedDoc = dir.str("moved/doc.gxd");
    {
        auto doc = openDocument(movedDoc);
        expectSameImage(imageAt(*doc, 0), beside);
        expectSameImage(imageAt(*doc, 1), fixed);
        // The image prints at the width stored with its package (2 inches).
        EXPECT_DOUBLE_EQ(imageAt(*doc, 0)->getFrame(0)->getXDPI(), 12.0);
        EXPECT_EQ(imageAt(*doc, 0)->getFilePath(), AFilePath(dir.str("moved/harbour.vxv")));
        // The next save refers to where the package was found.
        saveDocument(*doc, movedDoc);
    }
    fs::create_directories(dir.path() / "elsewhere");
    fs::rename(movedDoc, dir.path() / "elsewhere" / "doc.gxd");
    auto doc = openDocument(dir.str("elsewhere/doc.gxd"));
    expectSameImage(imageAt(*doc, 0), beside);
    EXPECT_TRUE(shownTexts().empty());
}

TEST_F(AVXImageDocumentTest, UserFindsAMissingPackageAndOtherFilesAreRefused)
{
    const std::string stored = dir.str("packages/harbour.vxv");
    const Snapshot want = saveOneImageDocument(stored);
    fs::rename(dir.path() / "packages", dir.path() / "found");
    std::ofstream(dir.path() / "notes.txt") << "not a package";

    int notesIndex = -1, allFilesIndex = 0;
    for (int i = 0; AImportFilter* filter = AMergeTool::GetFilterByNameAndIndex(AFilePath(), i); ++i) {
        if (filter->getClassName() == "DocTestNotesImportFilter")
            notesIndex = i + 1;
        allFilesIndex = i + 2;
    }
    ASSERT_GT(notesIndex, 0);
    responder.answerMessage("does not exist", IDYES);
    responder.addFile(dir.str("notes.txt"), allFilesIndex);       // another filter's file
    responder.addFile(dir.str("found/harbour.vxv"), notesIndex);  // a package, read as notes
    responder.addFile(dir.str("found/harbour.vxv"), allFilesIndex);

    auto doc = openDocument(docPath());
    expectSameImage(imageAt(*doc, 0), want);
    EXPECT_EQ(imageAt(*doc, 0)->getFilePath(), AFilePath(dir.str("found/harbour.vxv")));
    EXPECT_EQ(responder.unusedScripts(), 0u);
    EXPECT_EQ(onlyMessage(), std::pair(missingQuestion(stored), UINT(MB_YESNO | MB_ICONQUESTION)));
}

TEST_F(AVXImageDocumentTest, UnfoundPackageLeavesTheImageUnloadedButReferredTo)
{
    const std::string stored = dir.str("packages/harbour.vxv");
    const Snapshot want = saveOneImageDocument(stored);
    fs::rename(dir.path() / "packages", dir.path() / "away");
    const auto before = folderSnapshot(dir.path() / "work");

    // Nobody answers: the question gets its safe answer, No, and the rest opens.
    auto declined = openDocument(docPath());
    ASSERT_EQ(declined->getDatabase()->getChildCount(), 2);
    EXPECT_FALSE(imageAt(*declined, 0)->isLoaded());
    EXPECT_TRUE(responder.fileRequests().empty());
    EXPECT_EQ(folderSnapshot(dir.path() / "work"), before);

    // Cancelling the search: the image stays, unloaded, with its depth and place.
    AfxMessageLog::instance().clear();
    responder.answerMessage("does not exist", IDYES);
    responder.addFileCancel();
    auto doc = openDocument(docPath());
    AVXImage* image = imageAt(*doc, 0);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(std::tuple(image->isLoaded(), image->getDepth(), image->getMatrix()),
              std::tuple(false, 1.5, want.matrix));
    EXPECT_EQ(shownTexts(), std::vector<std::string>{missingQuestion(stored)});

    // Saving keeps the image and its package path; once the package is back, it loads again.
    AfxMessageLog::instance().clear();
    saveDocument(*doc, docPath());
    EXPECT_TRUE(doc->getSkippedObjects().empty());
    EXPECT_TRUE(shownTexts().empty());
    fs::rename(dir.path() / "away", dir.path() / "packages");
    auto reopened = openDocument(docPath());
    expectSameImage(imageAt(*reopened, 0), want);
}

TEST_F(AVXImageDocumentTest, PackageWithAMissingViewFailsWithAMessageAndTheRestOpens)
{
    saveOneImageDocument(dir.str("work/harbour.vxv"));
    std::string removed;
    for (const auto& entry : fs::directory_iterator(dir.path() / "work"))
        if (entry.path().extension() != ".vxv" && entry.path().extension() != ".gxd") {
            removed = entry.path().filename().string();
            fs::remove(entry.path());
            break;
        }
    const auto before = folderSnapshot(dir.path() / "work");

    auto doc = openDocument(docPath());
    ASSERT_EQ(doc->getDatabase()->getChildCount(), 2);
    ASSERT_NE(imageAt(*doc, 0), nullptr);
    EXPECT_FALSE(imageAt(*doc, 0)->isLoaded());
    // The package's own message, then the library's reason naming the missing view.
    const auto [text, type] = onlyMessage();
    EXPECT_EQ(text.substr(0, text.find('\n')),
              "Failed to import view package " + dir.str("work/harbour.vxv") + ".");
    EXPECT_NE(text.find(removed), std::string::npos) << text;
    EXPECT_EQ(type, UINT(MB_ICONSTOP));
    EXPECT_EQ(folderSnapshot(dir.path() / "work"), before);
}

TEST_F(AVXImageDocumentTest, SavingAsksBeforeWritingAChangedPackage)
{
    fs::create_directories(dir.path() / "pkg");
    const std::string vxv = dir.str("pkg/harbour.vxv");
    ADocument doc;
    AVXImage* image = savedImage(vxv, 2, 8, 6);
    doc.getDatabase()->insertObject(image);
    saveDocument(doc, docPath());
    EXPECT_TRUE(shownTexts().empty()) << "nothing changed: no question";

    // Changed frames, and the user says No: the package files stay as they were.
    std::vector<uint8_t> white(8 * 6 * 3, 0xFF);
    const_cast<ABitmap*>(image->getFrame(1))->writeData(ARect(0, 0, 8, 6), white.data(), -1);
    image->setModified();
    const auto before = folderSnapshot(dir.path() / "pkg");
    responder.answerMessage("Write view package", IDNO);
    saveDocument(doc, docPath());
    EXPECT_EQ(folderSnapshot(dir.path() / "pkg"), before);
    EXPECT_EQ(onlyMessage(),
              std::pair("Write view package " + vxv + " to disk?", UINT(MB_YESNO | MB_ICONQUESTION)));
    EXPECT_TRUE(image->isModified());
    EXPECT_NE(pixelsOf(*imageAt(*openDocument(docPath()), 0)->getFrame(1)), white);

    // Yes writes the package; the reopened document shows the changed frame.
    responder.answerMessage("Write view package", IDYES);
    saveDocument(doc, docPath());
    EXPECT_FALSE(image->isModified());
    EXPECT_EQ(pixelsOf(*imageAt(*openDocument(docPath()), 0)->getFrame(1)), white);
}

TEST_F(AVXImageDocumentTest, NeverSavedPackageGoesWhereTheUserSays)
{
    ADocument doc;
    AVXImage* image = newImage(2, 8, 6);
    image->setName("Harbour");
    doc.getDatabase()->insertObject(image);

    // Cancelled: no package is written and nothing is said.
    responder.addFileCancel();
    saveDocument(doc, docPath());
    EXPECT_TRUE(shownTexts().empty());
    EXPECT_EQ(folderSnapshot(dir.path() / "work").size(), 1u);  // the document alone
    ASSERT_EQ(responder.fileRequests().size(), 1u);
    const FileDialogRequest& request = responder.fileRequests()[0];
    EXPECT_TRUE(!request.open && request.initialName == "Harbour" && (request.flags & OFN_OVERWRITEPROMPT));
    ASSERT_EQ(request.filters.size(), 2u);
    EXPECT_EQ(std::tuple(request.filters[0].description, request.filters[0].patterns,
                         request.filters[1].description),
              std::tuple("Vexel View Package (*.VXV)", std::vector<std::string>{"*.vxv"}, "All Files (*.*)"));

    // Saved where the user chose: the document refers to it and opens with it.
    const Snapshot want = snapshotOf(*image);
    responder.addFile(dir.str("work/Harbour.vxv"));
    saveDocument(doc, docPath());
    EXPECT_EQ(image->getFilePath(), AFilePath(dir.str("work/Harbour.vxv")));
    expectSameImage(imageAt(*openDocument(docPath()), 0), want);
    EXPECT_TRUE(shownTexts().empty());
}

TEST_F(AVXImageDocumentTest, RecordsThatCannotBeReadAreSkippedAndTheRestOpens)
{
    // An image without any package leaves a null record, not a broken document.
    {
        ADocument doc;
        doc.getDatabase()->insertObject(new AVXImage());
        doc.getDatabase()->insertObject(patternBitmap(4, 4, 0));
        saveDocument(doc, docPath());
        ASSERT_EQ(doc.getSkippedObjects().size(), 1u);
        EXPECT_NE(doc.getSkippedObjects()[0].str().find("AVXImage"), std::string::npos);
        // A record with a field this reader does not know, naming a path nobody may be asked about.
        doc.getDatabase()->insertObject(new StrangeImageRecord(dir.str("nowhere/x.vxv")));
        doc.getDatabase()->insertObject(savedImage(dir.str("work/harbour.vxv"), 2, 6, 4));
        saveDocument(doc, docPath());
    }
    auto doc = openDocument(docPath());
    ASSERT_EQ(doc->getDatabase()->getChildCount(), 2);
    EXPECT_EQ(doc->getDatabase()->getChildAt(0)->getClassName(), "ABitmap");
    EXPECT_TRUE(imageAt(*doc, 1) && imageAt(*doc, 1)->isLoaded());
    ASSERT_EQ(doc->getSkippedObjects().size(), 1u);
    EXPECT_NE(doc->getSkippedObjects()[0].str().find("AVXImage"), std::string::npos);
    EXPECT_TRUE(shownTexts().empty());
}
