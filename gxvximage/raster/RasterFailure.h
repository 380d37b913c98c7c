// The one message a failed raster operation shows. Every place that runs a PXRL operation on a
// host bitmap (colour conversion, resize, the operations that reach every frame of a 3D image)
// reports failure through here, so the user sees the same words for the same fault, and a
// cancel stays silent. The raster layer shows nothing itself: the layer that talks to the user
// installs the teller that does.
#pragma once

#include <string>

// The host's message for a failed raster operation; empty for non-negative statuses and for
// the toolkit's "cancelled by the user" (-18), which is never reported.
std::string rasterFailureText(int status);

// Tells the user rasterFailureText(status), when there is one, through the installed teller.
void showRasterFailure(int status);

using RasterFailureTeller = void (*)(const std::string& text);
void setRasterFailureTeller(RasterFailureTeller teller);
