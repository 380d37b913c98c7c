// ANumEdit: the host's edit field for a number, shown and read by the host's exchanges
// (DDX_Length_Double for lengths); the step buttons beside it are an AFSpinButtonCtrl.
#pragma once

#include "mfc/CWnd.h"

class ANumEdit : public CEdit {};
