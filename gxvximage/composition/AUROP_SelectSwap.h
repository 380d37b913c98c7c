// AUROP_SelectSwap: the part of a tool's undo step that gives the user back the selection of
// each side of the change: the objects selected before it when the step is undone, the ones
// it made when the step is redone. Added last to the step, it runs first on undo (while the
// objects taken out are still in the document to be found) and last on redo.
#pragma once

#include "host/core/AObList.h"
#include "host/model/AUndoRedoOp.h"

class ADocument;

class AUROP_SelectSwap : public AUndoRedoOp {
public:
    // before: the selection before the change; after: the one it leaves. Neither is owned.
    AUROP_SelectSwap(ADocument* document, const AObList& before, const AObList& after);

    // Selects one side in the active view, when it shows document; objects that are not in
    // the document at that point are left out.
    int doAction() override;

private:
    ADocument* m_document;
    AObList m_before;
    AObList m_after;
};
