// DDX_Length_Double: the host's exchange of a length with an edit field. The length is kept in
// inches and shown as a number in the document's length unit; the user may type any unit after
// the number ("12 mm", "1.2cm", "36pt", "3 pc", "0.5 in"), none meaning the document's unit.
#pragma once

#include "host/core/AUnits.h"

class CDataExchange;

void DDX_Length_Double(CDataExchange* pDX, int id, double& inches, int unitType = AUnits::kInch);
