// Pixel conversion between colour modes, row by row. Shared by TOF_ChangeColorMode and the
// display copies of HTOBitmap.
//
// Exact where the modes allow it: grey and mask are the same bytes; grey to colour repeats the
// value in R, G and B and converting back returns it; colour to grey is the integer luma
// (77 R + 150 G + 29 B + 128) / 256; 24 to 32 bits adds an opaque alpha and 32 to 24 drops it.
#pragma once

class HTOBitmap;
class HTOProgressInfo;

// Fills dst (already of the target mode and of src's size) from src. HTO_OK, HTO_ERR_PARAM
// when the sizes differ, or HTO_ERR_CANCELLED.
int convertRaster(const HTOBitmap& src, HTOBitmap& dst, HTOProgressInfo* progress);
