/*
 * Holds undo and redo stacks of steps, plus one open step that is built while m_openDepth is
 * positive. Undo moves a step from the undo stack to the redo stack, and redo moves it back. A
 * newly recorded step clears the redo stack, and trim drops the oldest undo steps beyond
 * m_maxDepth.
 */
#include "host/model/AUndoList.h"

#include <algorithm>

// A depth below 1 becomes 1, so trim always keeps at least the newest step.
AUndoList::AUndoList(int maxDepth) : m_maxDepth(std::max(maxDepth, 1)) {}

AUndoList::~AUndoList() = default;

void AUndoList::beginStep(const char* label)
{
    // Only the outermost begin sets the label and empties the operations; nested begins just
    // count.
    if (m_openDepth++ == 0) {
        m_open.label = label;
        m_open.ops.clear();
    }
}

void AUndoList::addOp(AUndoRedoOp* op)
{
    if (!op)
        return;
    if (m_openDepth > 0) {
        m_open.ops.emplace_back(op);
        return;
    }
    beginStep("");
    m_open.ops.emplace_back(op);
    endStep();
}

void AUndoList::setStepLabel(const char* label)
{
    if (m_openDepth > 0)
        m_open.label = label ? label : "";
}

void AUndoList::endStep()
{
    // An endStep without an open step is ignored, and inner ends only decrement the depth.
    if (m_openDepth == 0 || --m_openDepth > 0)
        return;
    Step step = std::move(m_open);
    m_open = Step();
    if (step.ops.empty())
        return;
    m_redo.clear();
    m_undo.push_back(std::move(step));
    trim();
}

int AUndoList::abortStep()
{
    if (m_openDepth == 0)
        return 1;
    // All nesting levels close at once, so the callers' later endStep calls hit the zero-depth
    // check and do nothing.
    m_openDepth = 0;
    Step step = std::move(m_open);
    m_open = Step();
    return runBackward(step);
}

int AUndoList::runBackward(Step& step)
{
    for (auto op = step.ops.rbegin(); op != step.ops.rend(); ++op) {
        // Stops at the first failing operation; those already run are not reversed.
        if (!(*op)->doAction())
            return 0;
    }
    return 1;
}

int AUndoList::runForward(Step& step)
{
    for (auto& op : step.ops) {
        if (!op->doAction())
            return 0;
    }
    return 1;
}

int AUndoList::undo()
{
    if (!canUndo())
        return 0;
    Step step = std::move(m_undo.back());
    m_undo.pop_back();
    // The popped step is discarded together with the whole history when it fails.
    if (!runBackward(step)) {
        clear();
        return 0;
    }
    m_redo.push_back(std::move(step));
    return 1;
}

int AUndoList::redo()
{
    if (!canRedo())
        return 0;
    Step step = std::move(m_redo.back());
    m_redo.pop_back();
    if (!runForward(step)) {
        clear();
        return 0;
    }
    m_undo.push_back(std::move(step));
    return 1;
}

AString AUndoList::getUndoLabel() const
{
    return m_undo.empty() ? AString() : m_undo.back().label;
}

AString AUndoList::getRedoLabel() const
{
    return m_redo.empty() ? AString() : m_redo.back().label;
}

void AUndoList::clear()
{
    m_undo.clear();
    m_redo.clear();
}

void AUndoList::setMaxDepth(int depth)
{
    m_maxDepth = std::max(depth, 1);
    trim();
}

void AUndoList::trim()
{
    // Example: with maxDepth 2 and three steps, the front (oldest) step is removed.
    while (static_cast<int>(m_undo.size()) > m_maxDepth)
        m_undo.pop_front();
}
