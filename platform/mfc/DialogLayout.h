// DialogLayout: where each control of a dialog template sits, in dialog units, as the
// resource's own layout gives it. Kept beside the templates (which hold what the controls are)
// for those that draw dialogs on a screen; the headless dialogs themselves never need it.
#pragma once

#include "mfc/AfxTypes.h"

#include <vector>

struct DialogRect {
    int x = 0, y = 0, width = 0, height = 0;
};

// Makes known the places of template id's controls, one a control in the template's order.
void AfxRegisterDialogLayout(UINT id, std::vector<DialogRect> rects);
// The places of template id's controls; empty when the template has no layout.
std::vector<DialogRect> AfxFindDialogLayout(UINT id);
