/*
 * Draws preview images of a composite view straight from its members' frames. paintingOrder picks
 * the visible, loaded members with frames and sorts them farthest first. drawView then scales the
 * composite's bounding box so its longer side fits maxSide. It paints each member's matching frame
 * shifted horizontally by its depth times the view's distance from the centre view. drawAnaglyph
 * draws the two outermost views and merges their pixel bytes row by row.
 */
#include "composition/AVXCompositionPreview.h"

#include "composition/AVXComposition.h"
#include "image/AVXImage.h"

#include "doz/compose/VxComposition.h"
#include "host/model/ABitmap.h"
#include "host/model/AOffscreenDevice.h"
#include "host/model/ATransparentBitmap.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace AVXCompositionPreview {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Inches of the print a member one inch deep moves per view step, as flattening moves it.
double shiftPerStep(int views)
{
    // The total spread, 2·tan(half the viewing angle), is divided over views-1 steps. Callers
    // clamp views to at least 2, so the division never sees zero.
    return 2.0 * std::tan(vx_doz::VxComposition::kLensViewingAngle / 2 * kPi / 180) / (views - 1);
}

// The visible members, farthest first; members of equal depth keep their order.
std::vector<const AVXImage*> paintingOrder(const AVXComposition& composition)
{
    std::vector<const AVXImage*> members;
    for (int i = 0; i < composition.getChildCount(); ++i) {
        const auto* image = dynamic_cast<const AVXImage*>(composition.getChildAt(i));
        if (image && image->isLoaded() && !image->hasObjectFlag(kObjHidden) && image->getNumberOfFrames() > 0)
            members.push_back(image);
    }
    // Sorted by descending depth, so the deepest member is painted first and nearer ones cover it.
    // stable_sort keeps the child order among equal depths.
    std::stable_sort(members.begin(), members.end(),
                     [](const AVXImage* a, const AVXImage* b) { return a->getDepth() > b->getDepth(); });
    return members;
}

// The pixels' coverage of a frame that has a mask (flattened packages have), or null.
const HTOBitmap* maskOf(const ABitmap& frame)
{
    const auto* masked = dynamic_cast<const ATransparentBitmap*>(&frame);
    const ABitmap* mask = masked ? masked->getMaskBitmap() : nullptr;
    return mask ? mask->getFinalHTOBmp() : nullptr;
}

}  // namespace

AFRect areaOf(const AVXComposition& composition)
{
    return composition.getBoundingBox();
}

std::unique_ptr<AOffscreenDevice> drawView(const AVXComposition& composition, int view, int views,
                                           int maxSide)
{
    const AFRect area = areaOf(composition);
    const std::vector<const AVXImage*> members = paintingOrder(composition);
    // views is clamped before the view index is checked: 20 views become 8, and then view 9 is
    // rejected.
    views = std::clamp(views, 2, kMaxViews);
    if (area.IsRectEmpty() || members.empty() || view < 0 || view >= views || maxSide < 1)
        return nullptr;
    // The longer side maps to maxSide: an area of 10 x 5 with maxSide 400 gives zoom 40 and a
    // device of 400 x 200.
    const double zoom = maxSide / std::max(area.Width(), area.Height());
    auto device = std::make_unique<AOffscreenDevice>(
        nullptr, AFRect(0, 0, std::ceil(area.Width() * zoom), std::ceil(area.Height() * zoom)), 1, 24);
    // The offset from the centre view: with 4 views, view 0 gives -1.5 and view 3 gives +1.5. With
    // an odd count the middle view is unshifted.
    const double steps = view - (views - 1) / 2.0;
    for (const AVXImage* member : members) {
        const int frames = member->getNumberOfFrames();
        // The frame is chosen proportionally: 3 frames, 8 views, view 4 gives round(4·2/7) = 1.
        const int frame = frames == 1 ? 0 : int(std::lround(double(view) * (frames - 1) / (views - 1)));
        const ABitmap* bitmap = member->getFrame(frame);
        const HTOBitmap* raster = bitmap ? bitmap->getFinalHTOBmp() : nullptr;
        if (!raster)
            continue;
        const double shift = member->getDepth() * steps * shiftPerStep(views);
        // Each frame's pixels go into the document, are shifted by the parallax and moved so the
        // area's corner is the origin, then are scaled by zoom.
        device->drawRaster(*raster, maskOf(*bitmap),
                           bitmap->getPixelToDocument() *
                               AQuickMatrix::translation(shift - area.left, -area.top) *
                               AQuickMatrix::scaling(zoom, zoom));
    }
    return device;
}

std::unique_ptr<AOffscreenDevice> drawAnaglyph(const AVXComposition& composition, int views, int maxSide)
{
    views = std::clamp(views, 2, kMaxViews);
    auto left = drawView(composition, 0, views, maxSide);
    const auto right = drawView(composition, views - 1, views, maxSide);
    if (!left || !right)
        return nullptr;
    // Both views come from the same area and zoom, so they have equal sizes.
    const int width = left->getWidth(), height = left->getHeight();
    // 3 bytes per pixel for the 24-bit rows.
    std::vector<uint8_t> red(size_t(width) * 3), cyan(size_t(width) * 3);
    for (int y = 0; y < height; ++y) {
        left->readBits(ARect(0, y, width, y + 1), red.data());
        right->readBits(ARect(0, y, width, y + 1), cyan.data());
        for (int x = 0; x < width; ++x) {
            // Bytes 1 and 2 of each pixel come from the right view; byte 0 stays from the left.
            red[size_t(x) * 3 + 1] = cyan[size_t(x) * 3 + 1];
            red[size_t(x) * 3 + 2] = cyan[size_t(x) * 3 + 2];
        }
        left->writeBits(ARect(0, y, width, y + 1), red.data());
    }
    // The left device now holds the merged image.
    return left;
}

}  // namespace AVXCompositionPreview
