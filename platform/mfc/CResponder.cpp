/*
 * Holds the process-wide responder atomically; setting it returns the previous one for restoring.
 */
#include "mfc/CResponder.h"

#include <atomic>

namespace {
std::atomic<CResponder*> g_responder{nullptr};
}

CResponder* AfxSetResponder(CResponder* responder)
{
    return g_responder.exchange(responder);
}

CResponder* AfxGetResponder()
{
    return g_responder.load();
}
