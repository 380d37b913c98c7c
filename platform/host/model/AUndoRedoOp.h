// AUndoRedoOp: the base of every undoable operation. One object serves undo and redo: it
// starts in the undo direction, and each doAction does the current direction and flips it
// (toggleUndoEnabledFlag), so the same operation alternates undo, redo, undo...
#pragma once

class AUndoRedoOp {
public:
    AUndoRedoOp() = default;
    virtual ~AUndoRedoOp() = default;

    AUndoRedoOp(const AUndoRedoOp&) = delete;
    AUndoRedoOp& operator=(const AUndoRedoOp&) = delete;

    // Undoes when isUndoEnabled, else redoes, then flips the direction; 1 done, 0 failed.
    // The base does nothing but flip.
    virtual int doAction();

    // 1 while the next doAction is an undo.
    int isUndoEnabled() const { return m_undoEnabled ? 1 : 0; }
    void toggleUndoEnabledFlag() { m_undoEnabled = !m_undoEnabled; }

private:
    bool m_undoEnabled = true;
};
