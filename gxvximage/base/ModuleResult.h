// The module's faces answer 1 for done and 0 for refused, failed or cancelled, with the reason
// in the object's last-error text (getLastErrorText), as the host expects. Inside, work returns
// a gxv::Status; this is the one place such a Status becomes that answer. A cancel is a 0 like
// a failure: the host learns of it from its own progress reporter.
#pragma once

#include "status/Status.h"

#include <string>

// 1 for success; 0 for anything else, with its reason left in lastError (which success leaves
// as it was).
inline int moduleResultOf(const gxv::Status& status, std::string& lastError)
{
    if (status.isOk())
        return 1;
    lastError = status.reason();
    return 0;
}
