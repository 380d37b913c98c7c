// Resizing host bitmaps to a pixel size while keeping their physical size: the resolution
// follows the pixel count, so a 400 x 300 bitmap at 100 dpi resized to 200 x 150 prints just as
// large at 50 dpi. The resize goes through the bitmap's onAddBitmapOp, so it is undoable and a
// 3D image passes it on to its frames.
#pragma once

class ABitmap;
class AObList;

// Resizes bitmap and, for a transparent bitmap, its mask to width x height pixels with the
// toolkit's resampling method (0 nearest neighbour, 1 bilinear, 2 bicubic). A raster already of
// that size is left alone. 1 when both passes succeeded; 0 when either failed (a failure other
// than a cancel is shown to the user); a bitmap without pixels or a target of zero size fails.
int resizeBitmap(ABitmap* bitmap, int width, int height, int method);

// resizeBitmap on every bitmap of the list, in order, under a cancellable progress reporter
// ("Resizing:"). 1 when all were resized; 0 at the first failure or cancel, after which the
// bitmaps already done keep their new size. Entries that are not bitmaps fail.
int resizeBitmaps(AObList& bitmaps, int width, int height, int method);
