/*
 * makeResult checks the target colour space and profile, then makes a raster of the source's size
 * in the target mode and depth. run leaves the pixel conversion to convertRaster.
 */
#include "pxrl/TOF_ChangeColorMode.h"

#include "pxrl/HTOBitmap.h"
#include "pxrl/HTOConvert.h"

TOF_ChangeColorMode::TOF_ChangeColorMode(BI_BMPTYPE type, int colorSpace, int bits, const void* iccProfile)
    : m_type(type), m_colorSpace(colorSpace), m_bits(bits), m_iccProfile(iccProfile)
{}

std::unique_ptr<HTOBitmap> TOF_ChangeColorMode::makeResult(const HTOBitmap& source, int& status)
{
    // RGB fits only BI_COLOR, and HTO_SPACE_NONE fits any mode.
    bool spaceFits = m_colorSpace == HTO_SPACE_NONE || (m_colorSpace == HTO_SPACE_RGB && m_type == BI_COLOR);
    // Any non-null profile is refused, since no colour management is done.
    if (m_iccProfile || !spaceFits) {
        status = HTO_ERR_PARAM;
        return nullptr;
    }
    return HTOBitmap::create(source.width(), source.height(), m_type, m_bits, source.xDpi(), source.yDpi(),
                             &status);
}

int TOF_ChangeColorMode::run(const HTOBitmap& source, HTOBitmap& result, HTOProgressInfo* progress)
{
    return convertRaster(source, result, progress);
}
