/*
 * Holds a tool's identity and flags, its owned property pages, its timers and at most one open
 * undo bracket. preChangeObject opens the bracket on a document and records it; postChangeObject
 * closes it and marks the document modified, abortChangeObject rolls it back, and the destructor
 * closes one still open. Timers are just an interval and leftover milliseconds each, advanced by
 * the engine's tick and firing onTimer synchronously.
 */
#include "host/tools/ATool.h"

#include "host/core/AArchive.h"
#include "host/model/ADatabase.h"
#include "host/model/ADocView.h"
#include "host/model/ADocument.h"
#include "host/controls/APropertyPage.h"
#include "host/tools/AToolEngine.h"

// Shared by all tools; every base mouse handler overwrites it.
AFPoint ATool::m_LastMouseLoc;

ATool::ATool() = default;

ATool::~ATool()
{
    // A bracket left open would leave the undo list waiting for its end.
    if (m_changeDocument)
        m_changeDocument->getUndoList().endStep();
}

void ATool::notifyEnd()
{
    m_ended = true;
    if (m_engine)
        m_engine->toolEnded(this);
}

int ATool::onButtonDown(const AFPoint& where, unsigned flags)
{
    m_LastMouseLoc = where;
    return 0;
}

int ATool::onButtonUp(const AFPoint& where, unsigned flags)
{
    m_LastMouseLoc = where;
    return 0;
}

int ATool::onMouseMove(const AFPoint& where, unsigned flags)
{
    m_LastMouseLoc = where;
    return 0;
}

int ATool::preChangeObject(int flags, ADatabase* db)
{
    ADocument* doc = db ? db->getOwnerDocument() : nullptr;
    if (!doc && ADocView::GetActiveView())
        doc = ADocView::GetActiveView()->GetDocument();
    // No nesting: while a bracket is open a second call returns 0 and leaves the first bracket as
    // it is.
    if (!doc || m_changeDocument)
        return 0;
    m_changeDocument = doc;
    doc->getUndoList().beginStep(m_name.c_str());
    return 1;
}

int ATool::postChangeObject(const char* label, int flags, int redraw)
{
    ADocument* doc = m_changeDocument;
    if (!doc)
        return 0;
    m_changeDocument = nullptr;
    // The bracket was opened under the tool's name; a caller that names the change renames it.
    if (label && *label)
        doc->getUndoList().setStepLabel(label);
    doc->getUndoList().endStep();
    doc->setModified(true);
    redrawSelection(redraw);
    return 1;
}

int ATool::abortChangeObject()
{
    ADocument* doc = m_changeDocument;
    if (!doc)
        return 0;
    m_changeDocument = nullptr;
    // Returns abortStep's result; the view is redrawn whatever it was.
    int undone = doc->getUndoList().abortStep();
    redrawSelection(1);
    return undone;
}

void ATool::redrawSelection(int redraw)
{
    if (redraw && ADocView::GetActiveView())
        ADocView::GetActiveView()->invalidate();
}

int ATool::addPage(APropertyPage* page, int flags)
{
    if (!page)
        return 0;
    // The tool takes ownership; pages are deleted with the tool.
    m_pages.emplace_back(page);
    return 1;
}

APropertyPage* ATool::getPage(int index) const
{
    if (index < 0 || index >= int(m_pages.size()))
        return nullptr;
    return m_pages[size_t(index)].get();
}

int ATool::setTimer(unsigned intervalMs, int id)
{
    // An interval of 0 becomes 1 so advanceTimers never divides by zero; restarting a timer also
    // clears its leftover time.
    m_timers[id] = Timer{intervalMs ? intervalMs : 1u, 0u};
    return 1;
}

int ATool::killTimer(int id)
{
    return m_timers.erase(id) ? 1 : 0;
}

unsigned ATool::getTimerInterval(int id) const
{
    auto found = m_timers.find(id);
    return found == m_timers.end() ? 0 : found->second.interval;
}

void ATool::advanceTimers(unsigned elapsedMs)
{
    // Copy the ids: a handler may start or stop timers.
    std::vector<int> ids;
    for (const auto& [id, timer] : m_timers)
        ids.push_back(id);
    for (int id : ids) {
        auto found = m_timers.find(id);
        if (found == m_timers.end())
            continue;
        // The 64-bit sum cannot overflow; e.g. interval 100, leftover 30, 250 ms passed: due 280,
        // fires 2, leftover 80.
        uint64_t due = uint64_t(found->second.elapsed) + elapsedMs;
        uint64_t fires = due / found->second.interval;
        found->second.elapsed = unsigned(due % found->second.interval);
        for (uint64_t i = 0; i < fires && i < uint64_t(kMaxFiresPerTick); ++i) {
            // onTimer may have killed this timer, so firing stops at once.
            if (!isTimerRunning(id))
                break;
            onTimer(id);
        }
    }
}

int ATool::arcaSerialize(AArchive& ar)
{
    ar.TagStart();
    ar.Tag(1);
    ar.exchange(m_persistent);
    ar.Tag(2);
    ar.exchange(m_hasHandles);
    ar.TagEnd();
    return ar.good() ? 1 : 0;
}
