// The one shape of a failure message: the module's own words first, as the user has always seen
// them, then the reason on a second line (what failed, on which file, in the system's or the
// library's own words), so that a user can tell a damaged package from a full disk.
#pragma once

#include "host/core/AString.h"
#include "mfc/AfxTypes.h"

#include <string>

// message, followed by reason on a line of its own when there is one.
AString withReason(const AString& message, const std::string& reason);

// Shows withReason(message, reason) in a message box of type (a stop box unless told).
int showFailure(const AString& message, const std::string& reason, UINT type = MB_OK | MB_ICONSTOP);
