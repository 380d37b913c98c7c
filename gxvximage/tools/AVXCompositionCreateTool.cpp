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
    return view && view->getSelection()->hasOnly("AVXImage", 1) ? 1 : 0;
}

int AVXCompositionCreateTool::onToolStart()
{
    auto end = [this](int result) {
        notifyEnd();
        return result;
    };
    if (!isValid())
        return end(1);
    ADocView* view = ADocView::GetActiveView();
    ASelection* selection = view->getSelection();
    ADocument* document = view->GetDocument();
    ADatabase* db = selection->getDatabase();
    // The views are moved within this document's undo step; images of another document or
    // of no document at all cannot be.
    if (!document || !db || db->getOwnerDocument() != document)
        return end(1);

    AObList images;
    selection->getUnlockedChildren(images, 1);
    int withDepth = 0;
    for (ARoot* item : images) {
        auto* image = dynamic_cast<AVXImage*>(item);
        if (!image || image->getDatabase() != db)
            return end(1);
        if (image->getPackageType() == AVXImage::kPackageWithDepth)
            ++withDepth;
    }
    if (images.IsEmpty())
        return end(1);
    if (withDepth > 1) {
        AfxMessageBox(AString::loadString(vxres::kOnlyOne3DPackage).c_str(), MB_OK);
        return end(0);
    }

    std::unique_ptr<AVXComposition> composition(new (std::nothrow) AVXComposition());
    if (!composition)
        return end(0);
    AObList before;
    selection->getSelectedChildren(before);
    selection->resetSelection(0);

    bool inserted = false;
    bool done = preChangeObject(0, nullptr) != 0;
    if (done) {
        inserted = db->insertObject(composition.get(), nullptr, 0, 0) != 0;
        done =
            inserted && db->removeObjects(images, 0) && composition->onInsertChildren(images, nullptr, 0, 0);
    }
    if (!done) {
        // Everything recorded so far is undone: the images are back where they were, and an
        // inserted composite view went with its undone insertion.
        if (isChanging())
            abortChangeObject();
        if (inserted)
            composition.release();
        for (ARoot* item : before)
            if (static_cast<AObject*>(item)->getDocument() == document)
                selection->addSelection(static_cast<AObject*>(item), 0, 1);
        return end(0);
    }
    AVXComposition* made = composition.release();
    if (db->hasObjectFlag(kObjRecordUndo)) {
        AObList after;
        after.AddTail(made);
        document->getUndoList().addOp(new AUROP_SelectSwap(document, before, after));
    }
    postChangeObject(getToolName().c_str(), 0, 2);
    selection->addSelection(made, 0, 1);
    return end(1);
}
