// AUROP_MoveObject: undo and redo of moving one figure by an offset. A drag that moves several
// objects records one of these per object in a single undo step, so the whole drag comes back
// with one Undo.
#pragma once

#include "host/model/AUndoRedoOp.h"

class AFigure;

class AUROP_MoveObject : public AUndoRedoOp {
public:
    // The figure was moved by dx, dy document units (inches) before the operation was made.
    AUROP_MoveObject(AFigure* figure, double dx, double dy);

    int doAction() override;

    // The user's move of figure: moves it, marks the old and the new area for redrawing and, when
    // the figure records undo, hands the move to its document's undo list. Returns 1.
    static int moveByUser(AFigure& figure, double dx, double dy);

private:
    AFigure* m_figure;
    double m_dx;
    double m_dy;
};
