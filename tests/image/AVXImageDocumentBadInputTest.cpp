// Documents with 3D images that cannot be read as they were written: truncated files, image
// records with fields this reader does not know, packages gone or damaged. The user is told,
// what can be read is read, and nothing on disk is written over.
#include "support/VxDocumentTestSupport.h"

#include "host/AArchive.h"
#include "host/ADatabase.h"
#include "host/ADocument.h"
#include "host/AFigure.h"

#include "mfc/AfxMessageBox.h"
#include "mfc/CScriptedResponder.h"

#include <gtest/gtest.h>

#include <memory>

using namespace vxdoc;

namespace {

// Writes a record under the 3D image's class name with a field the image does not know.
class StrangeImageRecord : public AFigure {
public:
    explicit StrangeImageRecord(std::string path) : m_path(std::move(path)) {}
    const AString& getClassName() const override
    {
        static const AString name("AVXImage");
        return name;
    }
    ARoot* createInstance() const override { return new StrangeImageRecord(m_path); }
    int arcaSerialize(AArchive& ar) override
    {
        ar.TagStart();
        ar.Tag(1);
        ar << AString(m_path);
        ar.Tag(7);
        ar << int32_t(42);
        ar.Tag(0);
        if (!AFigure::arcaSerialize(ar))
            return 0;
        return ar.TagEnd();
    }

private:
    std::string m_path;
};

class AVXImageDocumentBadInputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AfxMessageLog::instance().clear();
        fs::create_directories(dir.path() / "work");
    }

    // A document holding a bitmap, a 3D image (package in work/) and a second bitmap.
    void saveMixedDocument()
    {
        ADocument doc;
        doc.getDatabase()->insertObject(patternBitmap(4, 3, 0));
        doc.getDatabase()->insertObject(savedImage(vxvPath(), 2, 6, 4));
        doc.getDatabase()->insertObject(patternBitmap(5, 2, 1));
        ASSERT_EQ(doc.saveToFile(AFilePath(docPath())), 1) << doc.getLastError().c_str();
    }

    std::string docPath() const { return dir.str("work/doc.gxd"); }
    std::string vxvPath() const { return dir.str("work/harbour.vxv"); }

    ModuleClassesScope moduleClasses;
    TempFolder dir;
    CScriptedResponder responder;
    AfxResponderScope scope{responder};
};

}  // namespace

TEST_F(AVXImageDocumentBadInputTest, TruncatedDocumentIsRefusedAndNothingIsLost)
{
    saveMixedDocument();
    const auto whole = fileBytes(docPath());
    const auto before = folderSnapshot(dir.path() / "work");

    for (size_t keep : {whole.size() - 1, whole.size() / 2, size_t(3)}) {
        const std::string cut = dir.str("cut.gxd");
        std::ofstream(cut, std::ios::binary).write(whole.data(), std::streamsize(keep));

        // The document open in the editor keeps what it had.
        ADocument doc;
        doc.getDatabase()->insertObject(patternBitmap(2, 2, 3));
        EXPECT_EQ(doc.openFromFile(AFilePath(cut)), 0) << keep;
        EXPECT_NE(doc.getLastError().str().find("damaged"), std::string::npos) << doc.getLastError().c_str();
        EXPECT_EQ(doc.getDatabase()->getChildCount(), 1);
        EXPECT_TRUE(doc.getFilePath().IsEmpty());
        EXPECT_EQ(fileBytes(cut).size(), keep);
        fs::remove(cut);
    }
    EXPECT_EQ(folderSnapshot(dir.path() / "work"), before);
    EXPECT_TRUE(shownTexts().empty());
}

TEST_F(AVXImageDocumentBadInputTest, ImageRecordWithUnknownFieldsIsSkippedAndTheRestOpens)
{
    saveMixedDocument();
    {
        ADocument doc;
        ASSERT_EQ(doc.openFromFile(AFilePath(docPath())), 1);
        // A record naming a path that does not exist: nobody may be asked about it.
        doc.getDatabase()->insertObject(new StrangeImageRecord(dir.str("nowhere/x.vxv")));
        ASSERT_EQ(doc.saveToFile(AFilePath(docPath())), 1) << doc.getLastError().c_str();
    }

    ADocument doc;
    ASSERT_EQ(doc.openFromFile(AFilePath(docPath())), 1) << doc.getLastError().c_str();
    ADatabase* db = doc.getDatabase();
    ASSERT_EQ(db->getChildCount(), 3);
    EXPECT_EQ(db->getChildAt(0)->getClassName(), "ABitmap");
    auto* image = dynamic_cast<AVXImage*>(db->getChildAt(1));
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(image->isLoaded());
    EXPECT_EQ(db->getChildAt(2)->getClassName(), "ABitmap");
    ASSERT_EQ(doc.getSkippedObjects().size(), 1u);
    EXPECT_NE(doc.getSkippedObjects()[0].str().find("AVXImage"), std::string::npos);
    EXPECT_TRUE(shownTexts().empty());
}

TEST_F(AVXImageDocumentBadInputTest, PackageGoneEverywhereIsToldAndTheRestOpens)
{
    saveMixedDocument();
    fs::remove(vxvPath());
    const auto before = folderSnapshot(dir.path() / "work");

    // Nobody answers: the question gets its safe answer, No.
    ADocument doc;
    ASSERT_EQ(doc.openFromFile(AFilePath(docPath())), 1) << doc.getLastError().c_str();
    ASSERT_EQ(doc.getDatabase()->getChildCount(), 3);
    auto* image = dynamic_cast<AVXImage*>(doc.getDatabase()->getChildAt(1));
    ASSERT_NE(image, nullptr);
    EXPECT_FALSE(image->isLoaded());
    ASSERT_EQ(AfxMessageLog::instance().size(), 1u);
    EXPECT_EQ(AfxMessageLog::instance().messages()[0].text,
              "The view package " + vxvPath() + " does not exist.\nDo you want to find it?");
    EXPECT_EQ(folderSnapshot(dir.path() / "work"), before);
}

TEST_F(AVXImageDocumentBadInputTest, PackageWithAMissingViewFailsWithAMessage)
{
    saveMixedDocument();
    // Take away one view file of the package.
    for (const auto& entry : fs::directory_iterator(dir.path() / "work"))
        if (entry.path().extension() != ".vxv" && entry.path().extension() != ".gxd") {
            fs::remove(entry.path());
            break;
        }
    const auto before = folderSnapshot(dir.path() / "work");

    ADocument doc;
    ASSERT_EQ(doc.openFromFile(AFilePath(docPath())), 1) << doc.getLastError().c_str();
    auto* image = dynamic_cast<AVXImage*>(doc.getDatabase()->getChildAt(1));
    ASSERT_NE(image, nullptr);
    EXPECT_FALSE(image->isLoaded());
    ASSERT_EQ(AfxMessageLog::instance().size(), 1u);
    const AfxShownMessage shown = AfxMessageLog::instance().messages()[0];
    EXPECT_EQ(shown.text, "Failed to import view package " + vxvPath() + ".");
    EXPECT_EQ(shown.type, MB_ICONSTOP);
    EXPECT_EQ(folderSnapshot(dir.path() / "work"), before);
}
