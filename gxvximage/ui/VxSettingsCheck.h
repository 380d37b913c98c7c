// The stop box every settings dialog's caller shows when the print settings it was given
// cannot be used: a package could not be interlaced or loaded with them, and the caller shows
// its dialog again.
#pragma once

#include <string>

// Shows "These settings cannot be used: <why>." in a stop box.
void showUnusableSettings(const std::string& why);
