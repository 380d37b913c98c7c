// ANameGate: the OK rule of the settings dialogs that name what they make: OK is enabled exactly
// while the name is not empty, after every exchange and as the user types the name.
//
// Typing the name only looks at the name's control. Reading every field there would check the
// other fields on each keystroke: a number half typed, or a count that the caller left below its
// range, would pop the framework's message while the user is still typing the name. The fields
// are read and checked when the user presses OK, and a cancelled dialog leaves them as they were.
#pragma once

#include "mfc/CDialog.h"

#include <string>

namespace ANameGate {

// Enables ok exactly when name is not empty.
inline void enableOk(const std::string& name, CButton& ok)
{
    ok.EnableWindow(!name.empty());
}

// The name control nameId changed: applies the rule to its text.
inline void onNameEdited(CDialog& dialog, int nameId, CButton& ok)
{
    std::string name;
    dialog.GetDlgItemText(nameId, name);
    enableOk(name, ok);
}

}  // namespace ANameGate
