#include "composition/AUROP_SelectSwap.h"

#include "host/model/ADocView.h"
#include "host/model/AObject.h"

AUROP_SelectSwap::AUROP_SelectSwap(ADocument* document, const AObList& before, const AObList& after)
    : m_document(document)
{
    m_before.AddTail(before);
    m_after.AddTail(after);
}

int AUROP_SelectSwap::doAction()
{
    ADocView* view = ADocView::GetActiveView();
    // The step may be replayed in another view, or long after this one went; only a view of
    // the same document can hold these objects.
    if (view && view->GetDocument() == m_document) {
        ASelection* selection = view->getSelection();
        selection->resetSelection(0);
        for (ARoot* item : isUndoEnabled() ? m_before : m_after) {
            auto* object = static_cast<AObject*>(item);
            if (object->getDocument() == m_document)
                selection->addSelection(object, 0, 0);
        }
        view->invalidate();
    }
    toggleUndoEnabledFlag();
    return 1;
}
