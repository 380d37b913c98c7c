#include "tools/AMotionViewCreateTool.h"

#include "base/VxClassNames.h"

#include "composition/AUROP_SelectSwap.h"
#include "image/AVXImage.h"
#include "image/AVXProductionParams.h"
#include "ui/AMotionViewOptionsDlg.h"
#include "base/VxStringIds.h"

#include "host/core/AArchive.h"
#include "host/model/ADatabase.h"
#include "host/model/ADocView.h"
#include "host/model/ADocument.h"
#include "host/progress/AProgressReporter.h"
#include "mfc/AfxMessageBox.h"
#include "ui/VxFailureBox.h"

#include <memory>
#include <new>
#include <string>

const AString AMotionViewCreateTool::m_ClassName(vxnames::kMotionViewCreateTool);

namespace {

bool isFrameClass(const ARoot* object)
{
    if (!object)
        return false;
    const AString& name = object->getClassName();
    return name == "ABitmap" || name == "ATransparentBitmap";
}

// The bitmaps the tool made and still owns: deleted with the holder unless handed over.
class OwnedBitmaps {
public:
    OwnedBitmaps() = default;
    ~OwnedBitmaps()
    {
        for (ARoot* item : m_list)
            delete item;
    }
    OwnedBitmaps(const OwnedBitmaps&) = delete;
    OwnedBitmaps& operator=(const OwnedBitmaps&) = delete;

    AObList& list() { return m_list; }
    // The entries belong to someone else from now on.
    void release() { m_list.RemoveAll(); }

private:
    AObList m_list;
};

// Puts the objects of list that are in document back into the view's selection.
// Duplicates of the selected bitmaps, in order, into frames; the reason when an object has no
// place among them (anything but a plain or transparent bitmap: a 3D image is a bitmap too).
const char* copyFrames(const AObList& selected, AObList& frames)
{
    for (ARoot* item : selected) {
        auto* bitmap = isFrameClass(item) ? dynamic_cast<ABitmap*>(item) : nullptr;
        ABitmap* copy = bitmap ? bitmap->deepDuplicate() : nullptr;
        if (!copy)
            return "a selected object is not a bitmap that can be copied";
        frames.AddTail(copy);
    }
    return frames.IsEmpty() ? "no unlocked bitmap is selected" : nullptr;
}

void reselect(ASelection& selection, const AObList& list, const ADocument* document)
{
    selection.resetSelection(0);
    for (ARoot* item : list) {
        auto* object = static_cast<AObject*>(item);
        if (object->getDocument() == document)
            selection.addSelection(object, 0, 1);
    }
}

}  // namespace

AMotionViewCreateTool::AMotionViewCreateTool()
{
    setDirtySelection(1);
    loadToolName(vxres::kCreateMotionView);
    setCommandID(kCommandId);
    setBitmapID(vxres::kIconViewPackage);
}

AMotionViewCreateTool::~AMotionViewCreateTool() = default;

ARoot* AMotionViewCreateTool::stcreateInstance()
{
    return new (std::nothrow) AMotionViewCreateTool();
}

int AMotionViewCreateTool::arcaSerialize(AArchive& ar)
{
    ar.TagStart();
    ar.Tag(0);
    if (!ATool::arcaSerialize(ar))
        return 0;
    // Read into a copy: settings read only in part from a damaged archive are not taken.
    Settings s = m_settings;
    int32_t orientation = s.lensOrientation;
    ar.Tag(1);
    ar.exchange(s.outputWidth);
    ar.Tag(2);
    ar.exchange(s.lensLpi);
    ar.Tag(3);
    ar.exchange(s.printerDpi);
    ar.Tag(4);
    ar.exchange(orientation);
    ar.TagEnd();
    if (!ar.good())
        return 0;
    s.lensOrientation = orientation;
    m_settings = s;
    return 1;
}

int AMotionViewCreateTool::isValid()
{
    if (!ATool::isValid())
        return 0;
    ADocView* view = ADocView::GetActiveView();
    ASelection* selection = view ? view->getSelection() : nullptr;
    if (!selection || selection->numberOfSelected() < 1)
        return 0;
    for (int i = 0; i < selection->numberOfSelected(); ++i)
        if (!isFrameClass(selection->getSelectedChild(i)))
            return 0;
    return 1;
}

int AMotionViewCreateTool::onToolStart()
{
    // Every way out ends the tool; failures the user did not ask for are told.
    auto fail = [this](bool tell, const std::string& why) {
        if (tell)
            showFailure(AString::loadString(vxres::kFailedToCreateViewsPackage), why, MB_ICONSTOP);
        notifyEnd();
        return 0;
    };

    ADocView* view = ADocView::GetActiveView();
    ASelection* selection = view ? view->getSelection() : nullptr;
    if (!selection)
        return fail(true, "there is no active view with a selection");
    AObList selected;
    selection->getUnlockedChildren(selected, 1);
    ADocument* document = view->GetDocument();
    ADatabase* db = selection->getDatabase();
    // The image goes where the bitmaps are; bitmaps of another document or page could not be
    // replaced within this document's undo step.
    const char* elsewhere = "the selected bitmaps are not all on one page of the active document";
    if (!document || !db || db->getOwnerDocument() != document)
        return fail(true, elsewhere);
    for (ARoot* item : selected)
        if (static_cast<AObject*>(item)->getDatabase() != db)
            return fail(true, elsewhere);

    // All the work is done on duplicates: the selected objects stay as they are until the
    // image replaces them.
    OwnedBitmaps frames;
    if (const char* refused = copyFrames(selected, frames.list()))
        return fail(true, refused);
    if (!prepareFrameBitmaps(frames.list()))
        return fail(!m_progressCancelled, "the bitmaps were not brought to one size and colour mode");

    // What the user's first picture measures, before it takes the image's resolution.
    const double firstWidth = static_cast<ABitmap*>(frames.list().GetHead())->getBoundingBox().Width();

    auto image = std::make_unique<AVXImage>();
    {
        AProgressReporter progress(1, 1, vxres::kCreating);
        const int made = image->create(frames.list(), &progress);
        frames.release();  // the image took them, also when it failed
        if (!made)
            return fail(!progress.checkCancel(), image->getLastErrorText());
    }

    if (!askNameAndPrint(*image, firstWidth)) {
        notifyEnd();
        return 1;
    }
    // Centred on what it replaces.
    const AFPoint centre = selection->getBoundingBox().CenterPoint();
    const AFPoint own = image->getBoundingBox().CenterPoint();
    image->move(centre.x - own.x, centre.y - own.y);
    if (!replaceSelection(image, *selection, selected, document))
        return fail(true, "the 3D image could not take the bitmaps' place in the document");
    notifyEnd();
    return 1;
}

bool AMotionViewCreateTool::askNameAndPrint(AVXImage& image, double firstWidth)
{
    AMotionViewOptionsDlg dlg;
    dlg.m_outputWidth = firstWidth;
    dlg.m_lensLpi = m_settings.lensLpi;
    dlg.m_printerResolution = m_settings.printerDpi;
    dlg.m_orientation = m_settings.lensOrientation;
    AString name;
    name.Format("%s%d", "Package", m_packageCounter);
    dlg.m_name = name.c_str();
    // The number is used up whatever the user answers.
    ++m_packageCounter;

    // A package stored with a width of 0 (or a pitch finer than the printer) could not be
    // printed or even loaded again: the user corrects the values or cancels.
    AVXProductionParams params;
    const bool chosen = dlg.askUntilUsable([&] {
        params.setPrint(dlg.m_outputWidth, dlg.m_printerResolution, dlg.m_lensLpi, dlg.horizontalLenses());
        return params.whyUnusable();
    });
    if (!chosen)
        return false;
    image.setProductionParams(params);
    image.setName(dlg.m_name.c_str());
    return true;
}

bool AMotionViewCreateTool::replaceSelection(std::unique_ptr<AVXImage>& image, ASelection& selection,
                                             const AObList& selected, ADocument* document)
{
    ADatabase* db = selection.getDatabase();
    AObList before;
    selection.getSelectedChildren(before);
    AUndoList& undo = document->getUndoList();
    // The two brackets below are one change to the user: one step, one undo.
    undo.beginStep(getToolName().c_str());
    const bool recorded = db->hasObjectFlag(kObjRecordUndo);
    // Selection steps at both ends: the selection is cleared before objects leave the
    // document, and objects are selected only once they are back in it.
    if (recorded)
        undo.addOp(new AUROP_SelectSwap(document, before, AObList()));

    selection.resetSelection(0);
    bool inserted = false;
    bool done = preChangeObject(0, nullptr) != 0;
    if (done) {
        inserted = db->insertObject(image.get(), nullptr, 0, 0) != 0;
        done = inserted && postChangeObject(getToolName().c_str(), 0, 2);
    }
    if (done)
        done =
            preChangeObject(0, nullptr) && db->removeObjects(selected, 1) && postChangeObject(nullptr, 0, 2);
    if (!done) {
        // Everything recorded since the step opened is undone, the bitmaps are back.
        if (isChanging())
            abortChangeObject();
        else
            undo.abortStep();
        // An inserted image went with the undone insertion.
        if (inserted)
            image.release();
        reselect(selection, before, document);
        return false;
    }

    AVXImage* placed = image.release();
    if (recorded) {
        AObList made;
        made.AddTail(placed);
        undo.addOp(new AUROP_SelectSwap(document, AObList(), made));
    }
    undo.endStep();
    selection.addSelection(placed, 0, 1);
    return true;
}
