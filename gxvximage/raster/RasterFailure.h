// The one message a failed raster operation shows. Every place that runs a PXRL operation on a
// host bitmap (colour conversion, resize, the operations that reach every frame of a 3D image)
// reports failure through here, so the user sees the same words for the same fault, and a
// cancel stays silent.
#pragma once

// Shows the host's message for a failed raster operation, unless status is the toolkit's
// "cancelled by the user" (-18), which is never reported. Non-negative statuses show nothing.
void showRasterFailure(int status);
