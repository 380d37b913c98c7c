// TOF_ChangeColorMode: a copy of a raster in another colour mode (see HTOConvert.h for which
// conversions are exact). A marquee does not apply: a raster has one mode throughout.
#pragma once

#include "pxrl/TOF_Operation.h"

class TOF_ChangeColorMode : public TOF_Operation {
public:
    // type: the target mode; colorSpace: HTO_SPACE_RGB for colour, HTO_SPACE_NONE otherwise
    // (HTO_SPACE_NONE is also accepted for colour, which has only RGB); bits: the target depth,
    // 0 for the mode's default; iccProfile: colour management is not supported, so a profile
    // makes doAction fail with HTO_ERR_PARAM.
    TOF_ChangeColorMode(BI_BMPTYPE type, int colorSpace, int bits, const void* iccProfile = nullptr);

protected:
    std::unique_ptr<HTOBitmap> makeResult(const HTOBitmap& source, int& status) override;
    int run(const HTOBitmap& source, HTOBitmap& result, HTOProgressInfo* progress) override;

private:
    BI_BMPTYPE m_type;
    int m_colorSpace;
    int m_bits;
    const void* m_iccProfile;
};
