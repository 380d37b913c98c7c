/*
 * Converts a bitmap's raster with the toolkit and swaps the result in only when the converted
 * raster's status is non-negative, so a failed or cancelled conversion leaves the bitmap as it
 * was.
 */
#include "raster/ChangeColorMode.h"

#include "raster/RasterFailure.h"

#include "host/progress/AAlgoProgressBar.h"
#include "host/progress/AAlgoProgressInfo.h"
#include "host/model/ABitmap.h"

#include "pxrl/HTOBitmap.h"
#include "pxrl/TOF_ChangeColorMode.h"

#include <memory>

int changeColorMode(ABitmap* bitmap, BI_BMPTYPE type, unsigned char bits)
{
    HTOBitmap* raster = bitmap ? bitmap->getHTOBitmap() : nullptr;
    if (!raster)
        return 0;

    // Only a colour target is given the RGB space; grey and mask get none.
    TOF_ChangeColorMode conversion(type, type == BI_COLOR ? HTO_SPACE_RGB : HTO_SPACE_NONE, bits);

    // Small rasters convert faster than a progress bar could be seen.
    std::unique_ptr<AAlgoProgressBar> bar;
    std::unique_ptr<AAlgoProgressInfo> progress;
    if (raster->getBmpSpace() > kColorModeProgressThreshold) {
        bar = std::make_unique<AAlgoProgressBar>(1, 1);
        progress = std::make_unique<AAlgoProgressInfo>(*bar);
    }

    conversion.appendHTOBitmap(raster);
    const int ran = conversion.doAction(progress.get());
    std::unique_ptr<HTOBitmap> converted(conversion.removeHTOBitmap());
    // With no converted raster, a negative doAction result is kept as the status; otherwise the
    // failure counts as out of memory.
    const int status = converted ? converted->doOperations(nullptr) : (ran < 0 ? ran : HTO_ERR_MEMORY);
    if (status < 0) {
        // The progress bar is taken down before the failure is shown.
        bar.reset();
        showRasterFailure(status);
        return 0;
    }

    // The bitmap hands back the raster it replaces; it is the one we converted from.
    HTOBitmap* old = bitmap->getHTOBitmap();
    // The old raster was read just before this swap and is deleted once the bitmap holds the
    // converted one.
    bitmap->setHTOBitmap(converted.release());
    delete old;
    return 1;
}
