// AUndoList: a document's undo history. Operations are grouped into steps, one per user
// action (beginStep ... endStep); undo runs a step's operations last to first, redo first to
// last. The list owns every operation handed to it.
#pragma once

#include "host/core/AString.h"
#include "host/model/AUndoRedoOp.h"

#include <deque>
#include <memory>
#include <vector>

class AUndoList {
public:
    explicit AUndoList(int maxDepth = 100);
    ~AUndoList();

    AUndoList(const AUndoList&) = delete;
    AUndoList& operator=(const AUndoList&) = delete;

    // Opens a step labelled label. Nested begins join the outermost step, whose label counts.
    void beginStep(const char* label);
    // Adds op (taken over; null is ignored) to the open step; without an open step the op is
    // a step of its own with an empty label.
    void addOp(AUndoRedoOp* op);
    // Renames the open step (the label the user sees in the Undo command); ignored when no
    // step is open.
    void setStepLabel(const char* label);
    // Closes the step opened last. The outermost end records the step (a step without
    // operations is dropped) and clears the redo history.
    void endStep();
    // Undoes and discards the operations of the open step (all nesting levels): the document
    // is as it was before beginStep. 0 when an operation failed to undo.
    int abortStep();
    bool isStepOpen() const { return m_openDepth > 0; }

    // Undo or redo the last step; 0 when there is none, a step is open, or an operation
    // failed. When one fails the document no longer matches the history, so the whole history
    // is dropped rather than replayed wrongly.
    int undo();
    int redo();
    bool canUndo() const { return !m_undo.empty() && !isStepOpen(); }
    bool canRedo() const { return !m_redo.empty() && !isStepOpen(); }
    // Labels of the steps that undo and redo would run; empty when there is none.
    AString getUndoLabel() const;
    AString getRedoLabel() const;
    int undoCount() const { return static_cast<int>(m_undo.size()); }
    int redoCount() const { return static_cast<int>(m_redo.size()); }

    // Drops the history (not an open step).
    void clear();
    // Keeps at most depth steps (at least 1); the oldest go first.
    void setMaxDepth(int depth);
    int getMaxDepth() const { return m_maxDepth; }

private:
    struct Step {
        AString label;
        std::vector<std::unique_ptr<AUndoRedoOp>> ops;
    };
    static int runBackward(Step& step);
    static int runForward(Step& step);
    void trim();

    std::deque<Step> m_undo;
    std::deque<Step> m_redo;
    Step m_open;
    int m_openDepth = 0;
    int m_maxDepth;
};
