// ANameGate: the OK rule of the settings dialogs that name what they make: OK is enabled exactly
// while the name is not empty, after every exchange and as the user types the name.
//
// Typing the name reads only the name. Reading every field there would check the other fields
// on each keystroke: a number half typed, or a count that the caller left below its range,
// would pop the framework's message while the user is still typing the name. The other fields
// are read and checked when the user presses OK.
#pragma once

#include "mfc/CDialog.h"

#include <string>

namespace ANameGate {

// Enables ok exactly when name is not empty.
inline void enableOk(const std::string& name, CButton& ok) { ok.EnableWindow(!name.empty()); }

// The name control nameId changed: takes its text into name and applies the rule.
inline void onNameEdited(CDialog& dialog, int nameId, std::string& name, CButton& ok)
{
    dialog.GetDlgItemText(nameId, name);
    enableOk(name, ok);
}

}  // namespace ANameGate
