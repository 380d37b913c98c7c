// APagePicture: a document's page as a designer looks at it: the desk around the sheet grey,
// the sheet white, and every visible object drawn by its own draw() where it stands, at a zoom
// in device pixels per inch. The sheet grows to take in objects placed beyond it, so nothing on
// the page is ever out of sight.
#pragma once

#include "host/core/AGeometry.h"

#include <memory>

class ADatabase;
class AOffscreenDevice;

namespace APagePicture {

// The paper a new document is laid out on: US Letter, in inches.
inline constexpr double kSheetWidth = 8.5;
inline constexpr double kSheetHeight = 11.0;
// Desk shown around the sheet, in inches.
inline constexpr double kMargin = 0.5;
// Largest picture side: a zoom that asks for more is lowered to fit.
inline constexpr int kLargestSide = 8192;

// The document area shown: the sheet and every visible object's bounding box, with the desk
// around them.
AFRect areaOf(const ADatabase& database);

// The zoom actually drawn at for the zoom asked: lowered so that area fits kLargestSide.
double fittedZoom(const AFRect& area, double pixelsPerInch);

// area of database at pixelsPerInch (as fittedZoom gives it), 24 bits a pixel; device pixel
// (0, 0) shows area's top-left corner.
std::unique_ptr<AOffscreenDevice> draw(ADatabase& database, const AFRect& area, double pixelsPerInch);

}  // namespace APagePicture
