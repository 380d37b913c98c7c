#include "raster/RasterFailure.h"

#include "host/core/AString.h"
#include "mfc/AfxMessageBox.h"
#include "pxrl/HTOTypes.h"

namespace {

// The host's own text for a failed raster operation lives in its string table.
constexpr unsigned kHostRasterOperationFailed = 11495;

}  // namespace

void showRasterFailure(int status)
{
    if (status >= 0 || status == HTO_ERR_CANCELLED)
        return;
    AString text = AString::loadString(kHostRasterOperationFailed);
    // A host without the text still tells the user what went wrong rather than showing a
    // resource number.
    if (text.IsEmpty())
        text.Format("The raster operation failed: %s.", HTOStatusText(status));
    AfxMessageBox(text.c_str(), MB_OK);
}
