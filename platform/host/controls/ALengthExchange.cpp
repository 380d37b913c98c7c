/*
 * Moves a length between an edit field and inches: to the field converted to unitType, back from
 * it parsed with any typed unit.
 */
#include "host/controls/ALengthExchange.h"

#include "mfc/CDataExchange.h"
#include "mfc/CWnd.h"

void DDX_Length_Double(CDataExchange* pDX, int id, double& inches, int unitType)
{
    ControlState& control = pDX->PrepareEditCtrl(id);
    if (!pDX->m_bSaveAndValidate) {
        control.text = AfxFormatDouble(AUnits::inchToUnit(inches, unitType));
        return;
    }
    double parsed = 0.0;
    if (!AUnits::parseLength(control.text, parsed, unitType))
        pDX->FailWithMessage("Please enter a number.");
    inches = parsed;
}
