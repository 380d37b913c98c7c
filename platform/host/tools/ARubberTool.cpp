/*
 * Tracks a press-drag-release band from the mouse events and, on release, hands the normalised
 * rectangle to onRubberDone, whose base version replaces or extends the active view's selection.
 * Each event first goes to ATool so the last mouse location stays current. Hit testing and click
 * selection share one helper that takes the last visible object whose box holds the point.
 */
#include "host/tools/ARubberTool.h"

#include "host/model/ADatabase.h"
#include "host/model/ADocView.h"
#include "host/model/ADocument.h"

ARubberTool::ARubberTool() = default;
ARubberTool::~ARubberTool() = default;

int ARubberTool::onButtonDown(const AFPoint& where, unsigned flags)
{
    ATool::onButtonDown(where, flags);
    m_dragging = true;
    m_start = m_current = where;
    return 1;
}

int ARubberTool::onMouseMove(const AFPoint& where, unsigned flags)
{
    ATool::onMouseMove(where, flags);
    if (m_dragging)
        m_current = where;
    return m_dragging ? 1 : 0;
}

int ARubberTool::onButtonUp(const AFPoint& where, unsigned flags)
{
    ATool::onButtonUp(where, flags);
    // A release with no press before it in this tool does nothing and returns 0.
    if (!m_dragging)
        return 0;
    m_current = where;
    m_dragging = false;
    return onRubberDone(getRubberRect(), flags);
}

AFRect ARubberTool::getRubberRect() const
{
    AFRect r(m_start.x, m_start.y, m_current.x, m_current.y);
    // Normalising orders the corners: a drag from (10,20) back to (4,5) gives the rectangle
    // (4,5)-(10,20).
    r.NormalizeRect();
    return r;
}

namespace {

ADatabase* activeDatabase()
{
    ADocView* view = ADocView::GetActiveView();
    ADocument* doc = view ? view->GetDocument() : nullptr;
    return doc ? doc->getDatabase(0) : nullptr;
}

AObject* topObjectAt(ADatabase* db, const AFPoint& where)
{
    AObList all;
    db->getAllVisibleObjects(all, nullptr, 1);
    // Walks from the end, so a later object in the list wins where boxes overlap; points on the
    // edges count as inside.
    for (int i = all.GetCount() - 1; i >= 0; --i) {
        auto* object = static_cast<AObject*>(all.GetAt(i));
        AFRect box = object->getBoundingBox();
        if (where.x >= box.left && where.x <= box.right && where.y >= box.top && where.y <= box.bottom)
            return object;
    }
    return nullptr;
}

}  // namespace

int ARubberTool::hitTest(const AFPoint& where)
{
    ADatabase* db = activeDatabase();
    return db && topObjectAt(db, where) ? 1 : 0;
}

int ARubberTool::onRubberDone(const AFRect& band, unsigned flags)
{
    ADatabase* db = activeDatabase();
    if (!db)
        return 0;
    // activeDatabase is non-null only when an active view was found, so the view exists here.
    ASelection* selection = ADocView::GetActiveView()->getSelection();
    if (!(flags & kAddToSelection))
        selection->resetSelection(0);
    AObList picked;
    // A click without a drag gives a zero-size band and picks only the top object under it, not
    // everything touching the point.
    if (band.Width() == 0 && band.Height() == 0) {
        if (AObject* hit = topObjectAt(db, band.TopLeft()))
            picked.AddTail(hit);
    } else {
        db->getAllVisibleObjects(picked, &band, 0);
    }
    for (ARoot* item : picked)
        selection->addSelection(static_cast<AObject*>(item), 0, 0);
    redrawSelection(1);
    onSelectionChange();
    return 1;
}
