/*
 * Turns the toolkit's status codes into text and into gxv::Status values.
 */
#include "pxrl/HTOTypes.h"

const char* HTOStatusText(int status)
{
    switch (status) {
    case HTO_OK:
        return "success";
    case HTO_ERR_PARAM:
        return "invalid argument";
    case HTO_ERR_MEMORY:
        return "not enough memory for the raster";
    case HTO_ERR_SIZE:
        return "raster size is zero or too large";
    case HTO_ERR_NO_SOURCE:
        return "no source raster";
    case HTO_ERR_CANCELLED:
        return "cancelled";
    default:
        return "raster operation failed";
    }
}

gxv::Status HTOStatusOf(int status)
{
    // Any non-negative code counts as success, not just HTO_OK.
    if (status >= 0)
        return {};
    // A cancel stays apart from failures so callers can tell the user's stop from an error.
    if (status == HTO_ERR_CANCELLED)
        return gxv::Status::cancelled();
    return gxv::Status::failure(HTOStatusText(status));
}
