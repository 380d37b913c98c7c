/*
 * Runs an operation's two steps, makeResult then run, and keeps the result even when run fails.
 */
#include "pxrl/TOF_Operation.h"

#include "pxrl/HTOBitmap.h"

TOF_Operation::~TOF_Operation() = default;

int TOF_Operation::doAction(HTOProgressInfo* progress)
{
    // Clearing first means a failed call leaves no result from an earlier call.
    m_result.reset();
    if (!m_source)
        return HTO_ERR_NO_SOURCE;
    int status = HTO_OK;
    std::unique_ptr<HTOBitmap> result = makeResult(*m_source, status);
    if (!result)
        return status < 0 ? status : HTO_ERR_MEMORY;
    status = run(*m_source, *result, progress);
    result->setOperationStatus(status);
    m_result = std::move(result);
    return status;
}
