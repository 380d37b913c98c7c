// Raster operations fail deep inside the model (a resize, a colour change, an operation on
// every frame); the user hears of it in the host's message box, installed here when the module
// loads.
#include "raster/RasterFailure.h"

#include "mfc/AfxMessageBox.h"

namespace {

void tellInMessageBox(const std::string& text)
{
    AfxMessageBox(text.c_str(), MB_OK);
}

[[maybe_unused]] const bool installed = [] {
    setRasterFailureTeller(&tellInMessageBox);
    return true;
}();

}  // namespace
