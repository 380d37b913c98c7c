/*
 * Turns the 3D images selected in the active view into the views of one new composite view.
 * isValid checks the selection's class, and onToolStart runs makeComposition and then always ends
 * the tool. makeComposition checks that the images belong to the active document's database and
 * that at most one is a package with depth. groupImages then swaps them for the composite view
 * inside a single change step, recording a selection swap for undo. A failed step is aborted, and
 * the earlier selection is put back.
 */
#include "tools/AVXCompositionCreateTool.h"

#include "base/VxClassNames.h"

#include "composition/AUROP_SelectSwap.h"
#include "composition/AVXComposition.h"
#include "image/AVXImage.h"
#include "base/VxStringIds.h"

#include "host/model/ADatabase.h"
#include "host/model/ADocView.h"
#include "host/model/ADocument.h"
#include "mfc/AfxMessageBox.h"

#include <memory>
#include <new>

const AString AVXCompositionCreateTool::m_ClassName(vxnames::kCompositionCreateTool);

AVXCompositionCreateTool::AVXCompositionCreateTool()
{
    setDirtySelection(1);
    loadToolName(vxres::kCreateCompositeView);
    setCommandID(kCommandId);
    setBitmapID(vxres::kIconCompositeView);
}

AVXCompositionCreateTool::~AVXCompositionCreateTool() = default;

ARoot* AVXCompositionCreateTool::stcreateInstance()
{
    return new (std::nothrow) AVXCompositionCreateTool();
}

int AVXCompositionCreateTool::isValid()
{
    if (!ATool::isValid())
        return 0;
    ADocView* view = ADocView::GetActiveView();
    // With no active view the tool is not valid.
    return view && view->getSelection()->hasOnly("AVXImage", 1) ? 1 : 0;
}

int AVXCompositionCreateTool::onToolStart()
{
    // Starting the tool when it is not valid counts as nothing to do (1), yet notifyEnd still ends
    // it.
    const int result = isValid() ? makeComposition() : 1;
    notifyEnd();
    return result;
}

namespace {

// Whether every item is a 3D image of db; withDepth counts the packages with depth among them.
bool allImagesOf(const AObList& items, const ADatabase* db, int& withDepth)
{
    // withDepth is reset first, so a false return leaves only a partial count.
    withDepth = 0;
    for (ARoot* item : items) {
        auto* image = dynamic_cast<AVXImage*>(item);
        if (!image || image->getDatabase() != db)
            return false;
        if (image->getPackageType() == AVXImage::kPackageWithDepth)
            ++withDepth;
    }
    return true;
}

}  // namespace

int AVXCompositionCreateTool::makeComposition()
{
    ADocView* view = ADocView::GetActiveView();
    ASelection* selection = view->getSelection();
    ADocument* document = view->GetDocument();
    ADatabase* db = selection->getDatabase();
    // The views are moved within this document's undo step; images of another document or
    // of no document at all cannot be.
    if (!document || !db || db->getOwnerDocument() != document)
        return 1;

    AObList images;
    selection->getUnlockedChildren(images, 1);
    int withDepth = 0;
    // An empty selection, or any item that is not an AVXImage of db, ends quietly with 1.
    if (!allImagesOf(images, db, withDepth) || images.IsEmpty())
        return 1;
    // Two or more packages with depth are refused with a message, and 0 is returned.
    if (withDepth > 1) {
        AfxMessageBox(AString::loadString(vxres::kOnlyOne3DPackage).c_str(), MB_OK);
        return 0;
    }
    return groupImages(images, *db, *document, *selection);
}

int AVXCompositionCreateTool::groupImages(AObList& images, ADatabase& db, ADocument& document,
                                          ASelection& selection)
{
    std::unique_ptr<AVXComposition> composition(new (std::nothrow) AVXComposition());
    if (!composition)
        return 0;
    // The selection is recorded before it is cleared, for restoring on failure and as the "before"
    // side of the undo swap.
    AObList before;
    selection.getSelectedChildren(before);
    selection.resetSelection(0);

    bool inserted = false;
    // The change step is opened first; each later step runs only if every earlier one succeeded.
    bool done = preChangeObject(0, nullptr) != 0;
    if (done) {
        inserted = db.insertObject(composition.get(), nullptr, 0, 0) != 0;
        done =
            inserted && db.removeObjects(images, 0) && composition->onInsertChildren(images, nullptr, 0, 0);
    }
    if (!done) {
        // Everything recorded so far is undone: the images are back where they were, and an
        // inserted composite view went with its undone insertion.
        if (isChanging())
            abortChangeObject();
        if (inserted)
            composition.release();
        // Only previously selected objects still in this document are selected again.
        for (ARoot* item : before)
            if (static_cast<AObject*>(item)->getDocument() == &document)
                selection.addSelection(static_cast<AObject*>(item), 0, 1);
        return 0;
    }
    AVXComposition* made = composition.release();
    // The selection swap is added only when the database records undo, so that undo selects the
    // images again and redo selects the composite view.
    if (db.hasObjectFlag(kObjRecordUndo)) {
        AObList after;
        after.AddTail(made);
        document.getUndoList().addOp(new AUROP_SelectSwap(&document, before, after));
    }
    // Closes the change step under the tool's name, and then the new composite view alone is
    // selected.
    postChangeObject(getToolName().c_str(), 0, 2);
    selection.addSelection(made, 0, 1);
    return 1;
}
