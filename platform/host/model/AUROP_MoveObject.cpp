/*
 * Replays a figure's move by the stored offset: negated on undo, as recorded on redo. moveByUser
 * makes the user's move and records one such operation.
 */
#include "host/model/AUROP_MoveObject.h"

#include "host/model/AFigure.h"

AUROP_MoveObject::AUROP_MoveObject(AFigure* figure, double dx, double dy)
    : m_figure(figure), m_dx(dx), m_dy(dy)
{}

int AUROP_MoveObject::doAction()
{
    // Example: a move by (1, 0.5) is undone by moving (-1, -0.5) and redone by (1, 0.5).
    const double sign = isUndoEnabled() ? -1.0 : 1.0;
    m_figure->reportChange_DrawArea();
    // Through the figure's own move, so a 3D image takes its frames along.
    const int done = m_figure->move(sign * m_dx, sign * m_dy);
    m_figure->reportChange_DrawArea();
    toggleUndoEnabledFlag();
    return done;
}

int AUROP_MoveObject::moveByUser(AFigure& figure, double dx, double dy)
{
    figure.reportChange_DrawArea();
    figure.move(dx, dy);
    figure.reportChange_DrawArea();
    // With no undo recording, reportChange gets a null operation, so the move is still reported
    // but nothing is recorded.
    return figure.reportChange(
        figure.hasObjectFlag(kObjRecordUndo) ? new AUROP_MoveObject(&figure, dx, dy) : nullptr, 0);
}
