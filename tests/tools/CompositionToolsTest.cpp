// Create Composite View gathers the selected 3D images into one composite view as one undo
// step and refuses selections it cannot make one of.
#include "support/CompositionTestSupport.h"

#include "tools/AVXCompositionCreateTool.h"
#include "tools/AVXCompositionEditTool.h"

#include <gmock/gmock.h>

using namespace comptest;
using ::testing::ElementsAre;

// Four images are placed and three of them are selected; the unselected one and the locked
// selected one must stay at the top level, and the composition ends up last.
TEST_F(CompositionTest, SelectedImagesBecomeOneCompositeViewUndoneAndRedoneAsOneStep)
{
    AVXImage* first = place(solidImage(20, 10, kRed), true);
    AVXImage* other = place(solidImage(20, 10, kRed));
    AVXImage* second = place(solidImage(20, 10, kGreen), true);
    AVXImage* locked = place(solidImage(20, 10, kGreen), true);
    // The image is locked after it was selected, so it is still in the selection when the tool
    // starts.
    locked->setObjectFlags(kObjLocked, 1);

    AVXCompositionCreateTool tool;
    ASSERT_EQ(tool.isValid(), 1);
    EXPECT_EQ(tool.onToolStart(), 1);
    EXPECT_TRUE(tool.hasEnded());
    EXPECT_TRUE(shownTexts().empty());

    // Four children minus the two moved images plus the new composition gives three.
    ASSERT_EQ(children().size(), 3u);
    auto* composition = dynamic_cast<AVXComposition*>(children().back());
    ASSERT_NE(composition, nullptr);
    // Locked images take no part and stay where they were.
    auto expectMade = [&] {
        EXPECT_THAT(children(), ElementsAre(other, locked, composition));
        EXPECT_THAT(std::vector<ARoot*>(composition->getChildren().begin(), composition->getChildren().end()),
                    ElementsAre(first, second));
        EXPECT_THAT(selected(), ElementsAre(composition));
    };
    expectMade();

    AUndoList& undo = document.getUndoList();
    EXPECT_EQ(undo.undoCount(), 1);
    EXPECT_EQ(undo.getUndoLabel(), "Create Composite View...");
    ASSERT_TRUE(undo.undo());
    EXPECT_THAT(children(), ElementsAre(first, other, second, locked));
    // Undo brings back the whole earlier selection, the locked image included, not just the
    // composition's members.
    EXPECT_THAT(selected(), ElementsAre(first, second, locked));
    // The undone image belongs to the document's root again.
    EXPECT_EQ(first->getParent(), &db());
    ASSERT_TRUE(undo.redo());
    // The same composition pointer is expected, so redo puts back the object made first rather
    // than a new one.
    expectMade();
}

TEST_F(CompositionTest, UnsuitableSelectionsMakeNoCompositeView)
{
    AVXCompositionCreateTool tool;
    EXPECT_EQ(tool.isValid(), 0);  // nothing selected

    // A plain bitmap among the images.
    place(solidImage(20, 10, kRed), true);
    auto* bitmap = new ABitmap();
    ASSERT_TRUE(bitmap->createBitmap(4, 4, 20, 20, 24, 1, 4, 0, nullptr));
    place(bitmap, true);
    // A plain bitmap among the images makes the selection invalid.
    EXPECT_EQ(tool.isValid(), 0);
    // Starting anyway still returns 1 and ends, with nothing added.
    EXPECT_EQ(tool.onToolStart(), 1);
    EXPECT_TRUE(tool.hasEnded());
    EXPECT_EQ(children().size(), 2u);

    // Two packages with depth.
    selection().resetSelection(0);
    place(imageWithDepth(8, 6, kRed), true);
    place(imageWithDepth(8, 6, kGreen), true);
    const auto before = children();
    AVXCompositionCreateTool second;
    // Two depth images pass isValid; the refusal comes only at start, as 0 with a message.
    ASSERT_EQ(second.isValid(), 1);
    EXPECT_EQ(second.onToolStart(), 0);
    EXPECT_TRUE(second.hasEnded());
    EXPECT_THAT(shownTexts(), ElementsAre("Composition must contain only one Lumetra 3D package"));
    EXPECT_EQ(children(), before);
    EXPECT_EQ(document.getUndoList().undoCount(), 0);
}
