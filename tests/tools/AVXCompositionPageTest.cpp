// The composite view page: views listed with visibility and depth, showing, hiding and moving
// a view in depth as undoable changes, and "Render..." placing the flattened result as one step.
#include "support/CompositionTestSupport.h"

#include "tools/AVXCompositionEditTool.h"
#include "tools/AVXCompositionPage.h"

#include "doz/compose/VxComposition.h"
#include "host/core/AUnits.h"
#include "ui/AFlattenOptionsDlg.h"
#include "ui/AViewOptDialog.h"

#include <gmock/gmock.h>

using namespace comptest;
using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

namespace {

// Every test gets a fresh AVXCompositionEditTool. The tests reach the base fixture's document,
// user scripting, temp folder and progress through the members it provides.
class CompositionPageTest : public CompositionTest {
protected:
    // The cast assumes the tool's first page is the composition page.
    AVXCompositionPage& page() { return *static_cast<AVXCompositionPage*>(tool.getPage(0)); }

    AVXCompositionEditTool tool;
};

}  // namespace

// Rows follow the order the images were given to placeComposition.
TEST_F(CompositionPageTest, RowsShowNamesVisibilityAndDepths)
{
    AVXImage* a = solidImage(40, 30, kRed);
    AVXImage* b = solidImage(10, 10, kGreen);
    AVXImage* c = imageWithDepth(8, 6, kBlue);
    a->setName("Sky");
    b->setDepth(1.5);
    b->setObjectFlags(kObjHidden, 1);
    placeComposition({a, b, c});

    page().OnInitDialog();
    ASSERT_EQ(page().getRowCount(), 3);
    // The checked state mirrors visibility, so b, which is flagged hidden, shows unchecked.
    EXPECT_EQ(std::tuple(page().getRow(0).name, page().getRow(0).checked, page().getRow(1).checked),
              std::tuple("Sky", true, false));
    auto depths = [&] { return std::tuple(page().getRow(1).depth, page().getRow(2).depth); };
    // A plain view shows its single depth, for example 1.5 gives "1.5in". A package that carries
    // its own depth shows a range instead.
    EXPECT_EQ(depths(), std::tuple("1.5in", "0.0in : 0.0in"));
    // Depths follow the document's unit.
    document.setUnitType(AUnits::kMillimeter);
    page().updatePageFromTool();
    // The depths are reformatted only when the page is refreshed. 1.5 in × 25.4 gives 38.1 mm.
    EXPECT_EQ(depths(), std::tuple("38.1mm", "0.0mm : 0.0mm"));
    EXPECT_TRUE(page().isEditEnabled());
    // Editing is refused for row 2, the package built by imageWithDepth.
    page().userSelectRow(2);
    EXPECT_FALSE(page().isEditEnabled());  // a package with depth keeps its own depth

    // A view that leaves takes its row along; the last row is not left showing it.
    auto* composition = static_cast<AVXComposition*>(selected()[0]);
    // Once detached, b is owned by the test; the unique_ptr deletes it at the end.
    ASSERT_TRUE(composition->detachChild(b));
    std::unique_ptr<AVXImage> gone(b);
    // After the refresh there are two rows, and row 1 now describes c rather than still showing b.
    page().updatePageFromTool();
    ASSERT_EQ(page().getRowCount(), 2);
    EXPECT_EQ(page().getRow(1).depth, "0.0mm : 0.0mm");
}

TEST_F(CompositionPageTest, CheckingAndEditingAViewAreUndoableChanges)
{
    AVXImage* a = solidImage(40, 30, kRed);
    AVXImage* b = solidImage(10, 10, kGreen);
    AVXImage* c = solidImage(10, 10, kBlue);
    b->setObjectFlags(kObjHidden, 1);
    placeComposition({a, b, c});
    page().OnInitDialog();

    AUndoList& undo = document.getUndoList();
    // Checking a row clears the hidden flag as exactly one undo entry, labelled "Change".
    page().userCheckRow(1, true);
    EXPECT_FALSE(b->hasObjectFlag(kObjHidden));
    EXPECT_EQ(undo.undoCount(), 1);
    EXPECT_EQ(undo.getUndoLabel(), "Change");
    ASSERT_TRUE(undo.undo());
    EXPECT_TRUE(b->hasObjectFlag(kObjHidden));
    ASSERT_TRUE(undo.redo());
    EXPECT_FALSE(b->hasObjectFlag(kObjHidden));

    // "Edit..." through a double click: View Options with the view's values.
    user.addDialog(kViewOptionsDialog,
                   DialogScript()
                       .then([](CDialog& d) { EXPECT_EQ(d.control(AViewOptDialog::kDepthEdit)->text, "0"); })
                       .type(AViewOptDialog::kDepthEdit, "0.25")
                       .click(AViewOptDialog::kVisibleCheck)
                       .ok());
    page().userDoubleClick(2);
    EXPECT_DOUBLE_EQ(c->getDepth(), 0.25);
    EXPECT_TRUE(c->hasObjectFlag(kObjHidden));
    // Shown as typed, not rounded to one decimal.
    EXPECT_EQ(page().getRow(2).depth, "0.25in");
    // Depth and visibility come back together in one undo, so the edit is a single step.
    ASSERT_TRUE(undo.undo());
    EXPECT_DOUBLE_EQ(c->getDepth(), 0.0);
    EXPECT_FALSE(c->hasObjectFlag(kObjHidden));
    ASSERT_TRUE(undo.redo());
    EXPECT_DOUBLE_EQ(c->getDepth(), 0.25);

    // Cancel changes nothing.
    user.addDialog(kViewOptionsDialog, DialogScript().type(AViewOptDialog::kDepthEdit, "9").cancel());
    page().onEdit();
    EXPECT_DOUBLE_EQ(c->getDepth(), 0.25);
    // Still two entries: the check and the first edit. The cancelled dialog added none.
    EXPECT_EQ(undo.undoCount(), 2);

    // In a document measured in millimetres the depth shows and is read in millimetres.
    document.setUnitType(AUnits::kMillimeter);
    // The dialog converts in both directions: 0.25 in is shown as 6.35 mm, and 25.4 mm typed in is
    // stored as 1.0 in.
    user.addDialog(kViewOptionsDialog, DialogScript()
                                           .then([](CDialog& d) {
                                               EXPECT_EQ(d.control(AViewOptDialog::kDepthEdit)->text, "6.35");
                                           })
                                           .type(AViewOptDialog::kDepthEdit, "25.4")
                                           .ok());
    page().onEdit();
    EXPECT_DOUBLE_EQ(c->getDepth(), 1.0);
    EXPECT_THAT(shownTexts(), IsEmpty());
}

TEST_F(CompositionPageTest, RenderPlacesTheFlattenedImageAsOneStepAndKeepsTheAnswers)
{
    AVXImage* back = solidImage(40, 30, kRed, 20.0, 1.0, 1.0);
    AVXComposition* composition = placeComposition({back, solidImage(10, 10, kGreen, 20.0, 1.5, 1.5)});
    page().OnInitDialog();

    // A fresh tool proposes its defaults for a main package without depth.
    user.addDialog(kRenderSettingsDialog,
                   DialogScript()
                       .then([](CDialog& d) {
                           EXPECT_EQ(d.control(AFlattenOptionsDlg::kNameEdit)->text, "Untitled");
                           EXPECT_EQ(d.control(AFlattenOptionsDlg::kNumberOfViewsEdit)->text, "8");
                       })
                       .type(AFlattenOptionsDlg::kNameEdit, "Scene")
                       .type(AFlattenOptionsDlg::kNumberOfViewsEdit, "12")
                       .ok());
    // The flattened image is added beside the composition, which keeps both of its children.
    page().onRender();
    EXPECT_THAT(shownTexts(), IsEmpty());
    ASSERT_EQ(children().size(), 2u);
    auto* flat = dynamic_cast<AVXImage*>(children().back());
    ASSERT_NE(flat, nullptr);
    // The tool keeps the last answers, 12 views and "Scene", for its next render.
    EXPECT_EQ(std::tuple(flat->getName(), flat->getNumberOfFrames(), composition->getChildCount(),
                         tool.getFlattenViewCount(), tool.getFlattenName()),
              std::tuple("Scene", 12, 2, 12, "Scene"));
    // The flattened image is centred on the composition's bounding box, to within 1e-9.
    const AFPoint centre = composition->getBoundingBox().CenterPoint();
    EXPECT_NEAR(flat->getBoundingBox().CenterPoint().x, centre.x, 1e-9);
    EXPECT_NEAR(flat->getBoundingBox().CenterPoint().y, centre.y, 1e-9);
    EXPECT_THAT(selected(), ElementsAre(flat));

    // Undo removes the flattened image and gives the selection back to the composition. Redo puts
    // it back after the composition.
    AUndoList& undo = document.getUndoList();
    EXPECT_EQ(undo.getUndoLabel(), "Flatten Composite View");
    ASSERT_TRUE(undo.undo());
    EXPECT_THAT(children(), ElementsAre(composition));
    EXPECT_THAT(selected(), ElementsAre(composition));
    ASSERT_TRUE(undo.redo());
    EXPECT_THAT(children(), ElementsAre(composition, flat));
}

TEST_F(CompositionPageTest, RenderFailuresAreToldUnlessCancelled)
{
    // No main package: only the message, no dialog.
    placeComposition({imageWithDepth(8, 6, kRed), imageWithDepth(8, 6, kGreen)});
    page().onRender();
    EXPECT_THAT(shownTexts(), ElementsAre("Composition must contain only one Lumetra 3D package"));
    EXPECT_THAT(user.dialogRounds(), IsEmpty());

    // A view wholly off the canvas.
    AfxMessageLog::instance().clear();
    // The selection is emptied before a second composition is placed, so that only the new one is
    // the render target.
    selection().resetSelection(0);
    placeComposition({solidImage(40, 30, kRed), solidImage(10, 10, kGreen, 20.0, 9.0, 0.0)});
    // This snapshot of the temp folder's entries is used to prove that failed or cancelled renders
    // leave no files behind.
    const auto before = temp.entries();
    user.addDialog(kRenderSettingsDialog, DialogScript().ok());
    page().onRender();
    EXPECT_THAT(shownTexts(),
                ElementsAre(AllOf(StartsWith("Failed to flatten composite view\n"), HasSubstr("canvas"))));
    // The failure is shown with the stop icon.
    EXPECT_EQ(AfxMessageLog::instance().messages()[0].type, MB_ICONSTOP);
    EXPECT_EQ(temp.entries(), before);

    // A library exception is told at once, then the failure.
    AfxMessageLog::instance().clear();
    // The library is made to throw on its next add. Two messages follow in order: the exception
    // text, then the failure message with the same text after ": ".
    vx_doz::VxComposition::ThrowOnNextAdd();
    user.addDialog(kRenderSettingsDialog, DialogScript().ok());
    page().onRender();
    EXPECT_THAT(shownTexts(),
                ElementsAre("Exception in DOZ.dll", AllOf(StartsWith("Failed to flatten composite view\n"),
                                                          HasSubstr(": Exception in DOZ.dll"))));
    EXPECT_EQ(temp.entries(), before);

    // Cancelling the progress is not a failure to tell.
    AfxMessageLog::instance().clear();
    // The second composition is still selected. Its second child is moved 8 to the left before the
    // run is cancelled.
    auto* composition = static_cast<AVXComposition*>(selected()[0]);
    static_cast<AVXImage*>(composition->getChildAt(1))->move(-8.0, 0.0);
    // The progress reports a cancel at its second check. The result is no message, no new child
    // and no new temp files.
    progress.cancelAtCheck(2);
    user.addDialog(kRenderSettingsDialog, DialogScript().ok());
    page().onRender();
    EXPECT_THAT(shownTexts(), IsEmpty());
    EXPECT_EQ(children().size(), 2u);
    EXPECT_EQ(temp.entries(), before);
}
