/*
 * Tests that a document survives a save and a reopen, that failed opens and saves leave the
 * document and folder as they were, and that visible objects are picked by area. The fixture gives
 * each test a fresh TempFolder and ADocument and registers HostObjShape's class in SetUp before
 * anything is written or read. buildTree puts three objects on the page: a named, moved shape with
 * a test value; a group holding a hidden shape and a bitmap of known bytes; and a bitmap with an
 * 8-bit mask. The round-trip test then checks the reopened tree object by object against those
 * values.
 */
#include "host/model/ADocument.h"

#include "host/model/ABitmap.h"
#include "host/model/ADatabase.h"
#include "host/model/AGroup.h"
#include "host/model/ATransparentBitmap.h"
#include "host/core/AUnits.h"

#include "HostObjTestSupport.h"
#include "PictureSamples.h"
#include "pxrl/HTOBitmap.h"

#include <gtest/gtest.h>

#include <numeric>

namespace {

class ADocumentTest : public ::testing::Test {
protected:
    void SetUp() override { HostObjShape::registerClass(); }

    // A page with a shape, a group holding a shape and a bitmap, and a masked bitmap.
    static void buildTree(ADocument& doc)
    {
        ADatabase* db = doc.getDatabase();
        // A 2 by 1 shape moved by (1.5, 2.5): after reopening, its left must be 1.5 and its bottom
        // 1 + 2.5 = 3.5.
        auto* shape = new HostObjShape(AFRect(0, 0, 2, 1));
        shape->setName("first");
        shape->value = 7;
        shape->move(1.5, 2.5);
        db->insertChild(shape);

        auto* group = new AGroup();
        group->setName("group");
        auto* inner = new HostObjShape();
        inner->value = -3;
        // The hidden flag is set here so the reopen can show that object flags survive a save.
        inner->setObjectFlags(kObjHidden, 1);
        group->insertChild(inner);
        auto* bmp = new ABitmap();
        // 3 by 2 pixels at 24 bits, so each row holds 9 bytes; the x and y DPI differ (300 and
        // 150) so a swap would show.
        bmp->createBitmap(3, 2, 300, 150, 24, 1, 4, 0, nullptr);
        // Byte x of row y is set to y * 9 + x, so the 18 bytes run 0 to 17, matching the iota
        // sequence checked after reopening.
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 9; ++x)
                bmp->getFinalHTOBmp()->row(y)[x] = uint8_t(y * 9 + x);
        group->insertChild(bmp);
        db->insertChild(group);

        auto* masked = new ATransparentBitmap();
        masked->createBitmap(2, 2, 72, 72, 24, 1, 4, 0, nullptr);
        auto* mask = new ABitmap();
        mask->createBitmap(2, 2, 72, 72, 8, 1, 1, 0, nullptr);
        // One byte of the 2 by 2 mask is set to 0x80 so the reopened mask can be told apart from a
        // blank one.
        mask->getFinalHTOBmp()->row(1)[1] = 0x80;
        masked->setMaskBitmap(mask);
        db->insertChild(masked);
    }

    TempFolder dir;
    ADocument doc;
};

}  // namespace

TEST_F(ADocumentTest, SavedDocumentReopensWithTheSameTree)
{
    const std::string path = dir.str("drawing.gxd");
    {
        // Written in its own scope, so this document is gone before the fixture's doc opens the
        // file.
        ADocument written;
        buildTree(written);
        written.setUnitType(AUnits::kCentimeter);
        ASSERT_EQ(written.saveToFile(path), 1) << written.lastError().c_str();
        // A successful save clears the modified flag and makes the saved path the document's path.
        EXPECT_EQ(std::pair(written.isModified(), written.getFilePath()), std::pair(false, AFilePath(path)));
    }
    ASSERT_EQ(doc.openFromFile(path), 1) << doc.lastError().c_str();
    ADatabase* db = doc.getDatabase();
    // The reopened database reports doc as its owner, and the objects read back report doc as
    // their document.
    ASSERT_EQ(std::tuple(doc.getUnitType(), db->getChildCount(), db->getOwnerDocument()),
              std::tuple(AUnits::kCentimeter, 3, &doc));

    auto* shape = dynamic_cast<HostObjShape*>(db->getChildAt(0));
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(std::tuple(shape->getName().str(), shape->value, shape->getBoundingBox().left,
                         shape->getBoundingBox().bottom, shape->getDocument()),
              std::tuple(std::string("first"), 7, 1.5, 3.5, &doc));

    auto* group = dynamic_cast<AGroup*>(db->getChildAt(1));
    ASSERT_TRUE(group && group->getChildCount() == 2);
    auto* inner = dynamic_cast<HostObjShape*>(group->getChildAt(0));
    EXPECT_TRUE(inner && inner->value == -3 && inner->hasObjectFlag(kObjHidden));
    auto* bmp = dynamic_cast<ABitmap*>(group->getChildAt(1));
    ASSERT_NE(bmp, nullptr);
    std::vector<uint8_t> levels(18);
    std::iota(levels.begin(), levels.end(), 0);
    EXPECT_EQ(std::tuple(bmp->getWidth(), bmp->getXDPI(), bmp->getYDPI(), samples::pixels(*bmp)),
              std::tuple(3, 300.0, 150.0, levels));

    auto* masked = dynamic_cast<ATransparentBitmap*>(db->getChildAt(2));
    ASSERT_TRUE(masked && masked->getMaskBitmap());
    const HTOBitmap& mask = *masked->getMaskBitmap()->getFinalHTOBmp();
    EXPECT_EQ(std::pair(mask.type(), mask.row(1)[1]), std::pair(BI_MASK, uint8_t(0x80)));
}

TEST_F(ADocumentTest, FailedOpenOrSaveLeavesTheDocumentAndTheFolderAsTheyWere)
{
    buildTree(doc);
    const std::string good = dir.str("good.gxd");
    // Saving first makes good.gxd the document's path, which each failed open below must leave in
    // place.
    ASSERT_EQ(doc.saveToFile(good), 1);

    const std::string bytes = dir.read("good.gxd");
    // The file must be long enough that its first half is a real truncation rather than an empty
    // file.
    ASSERT_GT(bytes.size(), 40u);
    // Cut short, and garbage: both refused, the tree unchanged.
    for (const std::string& damaged : {bytes.substr(0, bytes.size() / 2), std::string(64, '\x7f')}) {
        dir.write("bad.gxd", damaged);
        // A refused open returns 0 and sets lastError, but keeps the three children and the path
        // of the last good save.
        EXPECT_EQ(doc.openFromFile(dir.str("bad.gxd")), 0);
        EXPECT_EQ(
            std::tuple(doc.lastError().IsEmpty(), doc.getDatabase()->getChildCount(), doc.getFilePath()),
            std::tuple(false, 3, AFilePath(good)));
    }
    EXPECT_EQ(doc.openFromFile(dir.str("missing.gxd")), 0);

    // A save that cannot be moved into place (the target is a folder) leaves nothing beside it.
    std::filesystem::create_directory(dir.str("taken"));
    // Saving onto a folder returns 0; the listing shows that no partly written file is left beside
    // it.
    EXPECT_EQ(doc.saveToFile(dir.str("taken")), 0);
    EXPECT_EQ(dir.listing(), (std::vector<std::string>{"bad.gxd", "good.gxd", "taken"}));
}

TEST_F(ADocumentTest, VisibleObjectsWithinAnAreaLeaveOutThoseAcrossItsEdge)
{
    ADatabase* db = doc.getDatabase();
    // Both shapes start at (1, 1); the one ending at 2 lies inside the box (0, 0, 4, 4), and the
    // one ending at 6 crosses its edge.
    for (double right : {2.0, 6.0})
        db->insertChild(new HostObjShape(AFRect(1, 1, right, right)));
    AFRect box(0, 0, 4, 4);
    AObList touching, within;
    // With 1 as the last argument, objects that only touch the area count, giving both; with 0,
    // only the first shape, which lies wholly within it.
    EXPECT_EQ(db->getAllVisibleObjects(touching, &box, 1), 2);
    EXPECT_EQ(db->getAllVisibleObjects(within, &box, 0), 1);
    EXPECT_EQ(within.GetAt(0), db->getChildAt(0));
}
