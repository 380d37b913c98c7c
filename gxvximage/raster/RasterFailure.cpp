#include "raster/RasterFailure.h"

#include "host/core/AString.h"
#include "pxrl/HTOTypes.h"

namespace {

// The host's own text for a failed raster operation lives in its string table.
constexpr unsigned kHostRasterOperationFailed = 11495;

RasterFailureTeller teller = nullptr;

}  // namespace

std::string rasterFailureText(int status)
{
    // A cancel is the user's own doing: nothing to tell.
    const gxv::Status failure = HTOStatusOf(status);
    if (failure.isOk() || failure.isCancelled())
        return {};
    AString text = AString::loadString(kHostRasterOperationFailed);
    // A host without the text still tells the user what went wrong rather than showing a
    // resource number.
    if (text.IsEmpty())
        text.Format("The raster operation failed: %s.", failure.reason().c_str());
    return text.str();
}

void showRasterFailure(int status)
{
    const std::string text = rasterFailureText(status);
    if (!text.empty() && teller)
        teller(text);
}

void setRasterFailureTeller(RasterFailureTeller told)
{
    teller = told;
}
