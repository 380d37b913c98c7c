#include "host/model/ASelection.h"

#include "host/model/ABitmap.h"
#include "host/model/ADatabase.h"
#include "host/model/ADocView.h"
#include "host/model/ADocument.h"
#include "host/model/AGroup.h"

#include "HostObjTestSupport.h"
#include "support/DocumentTest.h"

#include <gtest/gtest.h>

class ASelectionTest : public DocumentTest {};

TEST_F(ASelectionTest, SelectingAndQueryingObjects)
{
    ADatabase* db = document.getDatabase();
    auto* a = new ABitmap();
    a->createBitmap(72, 72, 72, 72, 24, 1, 4, 0, nullptr);  // one inch square at the origin
    auto* b = new ABitmap();
    b->createBitmap(72, 144, 72, 72, 24, 1, 4, 0, nullptr);
    b->move(2, 0);
    auto* locked = new HostObjShape();
    locked->setObjectFlags(kObjLocked, 1);
    db->insertChild(a);
    db->insertChild(b);
    db->insertChild(locked);

    ASelection* sel = view.getSelection();
    EXPECT_EQ(sel->numberOfSelected(), 0);
    EXPECT_FALSE(sel->hasOnly("ABitmap", 1));  // nothing selected is not "only bitmaps"
    EXPECT_EQ(sel->getDatabase(), db);         // falls back to the view's document

    EXPECT_EQ(sel->addSelection(a, 0, 1), 1);
    EXPECT_EQ(sel->addSelection(b, 0, 0), 1);
    EXPECT_EQ(sel->addSelection(a, 0, 0), 1);  // once only
    EXPECT_EQ(sel->numberOfSelected(), 2);
    EXPECT_TRUE(sel->getSelectedChild(1) == b && sel->getSelectedChild(2) == nullptr);
    EXPECT_TRUE(sel->hasOnly("ABitmap", 1) && !sel->hasOnly("ATransparentBitmap", 1));
    EXPECT_GT(view.getInvalidationCount(), 0);

    const AFRect box = sel->getBoundingBox();
    EXPECT_EQ(std::tuple(box.left, box.right, box.bottom), std::tuple(0.0, 3.0, 2.0));

    sel->addSelection(locked, 0, 0);
    EXPECT_FALSE(sel->hasOnly("ABitmap", 1));
    AObList all, unlocked;
    EXPECT_EQ(sel->getSelectedChildren(all), 3);
    EXPECT_EQ(sel->getUnlockedChildren(unlocked, 1), 2);
    EXPECT_EQ(unlocked.Find(locked), -1);

    EXPECT_EQ(sel->removeSelection(a, 0), 1);
    EXPECT_EQ(sel->removeSelection(a, 0), 0);
    sel->resetSelection(0);
    EXPECT_EQ(sel->numberOfSelected(), 0);
}

TEST_F(ASelectionTest, UnlockedChildrenSkipThoseInsideSelectedParents)
{
    auto* group = new AGroup();
    auto* inner = new HostObjShape();
    group->insertChild(inner);
    document.getDatabase()->insertChild(group);
    ASelection* sel = view.getSelection();
    sel->addSelection(group, 0, 0);
    sel->addSelection(inner, 0, 0);
    AObList top, every;
    EXPECT_EQ(sel->getUnlockedChildren(top, 1), 1);
    EXPECT_EQ(top.GetAt(0), group);
    EXPECT_EQ(sel->getUnlockedChildren(every, 0), 2);
    EXPECT_EQ(sel->getDatabase(), document.getDatabase());

    // A locked group locks what is inside it.
    group->setObjectFlags(kObjLocked, 1);
    AObList none;
    EXPECT_EQ(sel->getUnlockedChildren(none, 0), 0);
}
