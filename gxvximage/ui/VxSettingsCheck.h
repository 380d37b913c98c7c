// The stop box every settings dialog's caller shows when the print settings it was given
// cannot be used: a package could not be interlaced or loaded with them, and the caller shows
// its dialog again.
#pragma once

#include <string>

class CDialog;

// Shows "These settings cannot be used: <why>." in a stop box, told as a refusal of dialog,
// which has just closed and which the caller shows again: a responder that draws dialogs itself
// tells it inside the dialog when it comes back.
void showUnusableSettings(CDialog& dialog, const std::string& why);
