#include "host/model/ASelection.h"

#include "host/model/ADatabase.h"
#include "host/model/ADocView.h"
#include "host/model/ADocument.h"
#include "host/model/AGroup.h"

#include "HostObjTestSupport.h"
#include "support/DocumentTest.h"

#include <gtest/gtest.h>

class ASelectionTest : public DocumentTest {};

// An object is selected once however often it is added, an object inside a selected group is
// no top-level child of its own, and a locked group locks what is inside it.
TEST_F(ASelectionTest, ObjectsAreSelectedOnceAndChildrenOfSelectedGroupsAreNotTopLevel)
{
    auto* group = new AGroup();
    auto* inner = new HostObjShape();
    group->insertChild(inner);
    document.getDatabase()->insertChild(group);
    ASelection* sel = view.getSelection();
    EXPECT_EQ(sel->addSelection(group, 0, 1), 1);
    EXPECT_GT(view.getInvalidationCount(), 0);
    sel->addSelection(inner, 0, 0);
    EXPECT_EQ(sel->addSelection(group, 0, 0), 1);
    EXPECT_EQ(sel->numberOfSelected(), 2);
    AObList top, every, none;
    EXPECT_EQ(sel->getUnlockedChildren(top, 1), 1);
    EXPECT_EQ(top.GetAt(0), group);
    EXPECT_EQ(sel->getUnlockedChildren(every, 0), 2);
    group->setObjectFlags(kObjLocked, 1);
    EXPECT_EQ(sel->getUnlockedChildren(none, 0), 0);
}
