/*
 * Builds the picture of a page. areaOf finds the region to show, and fittedZoom caps the zoom so
 * the longer side stays within kLargestSide pixels. draw then fills a 24-bit device with the desk,
 * paints the sheet white and lets the database draw itself.
 */
#include "host/model/APagePicture.h"

#include "host/model/ADatabase.h"
#include "host/model/ADrawInfo.h"
#include "host/model/AOffscreenDevice.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace APagePicture {

namespace {

// Desk level, used for each of the three channels.
constexpr uint8_t kDesk = 0xb8;

}  // namespace

AFRect areaOf(const ADatabase& database)
{
    AFRect area(0, 0, kSheetWidth, kSheetHeight);
    for (ARoot* item : database.getChildren()) {
        const auto* object = static_cast<const AObject*>(item);
        const AFRect box = object->getBoundingBox();
        // The sum is non-finite when any coordinate is infinite or NaN, so one test drops such
        // boxes, along with hidden and zero-size ones.
        if (!object->hasObjectFlag(kObjHidden) && box.Width() > 0 && box.Height() > 0 &&
            std::isfinite(box.left + box.right + box.top + box.bottom))
            area = area.Union(box);
    }
    return AFRect(area.left - kMargin, area.top - kMargin, area.right + kMargin, area.bottom + kMargin);
}

double fittedZoom(const AFRect& area, double pixelsPerInch)
{
    const double longest = std::max(area.Width(), area.Height());
    if (!std::isfinite(pixelsPerInch) || pixelsPerInch <= 0)
        pixelsPerInch = 1;
    // Example: an empty document's area is 9.5 x 12 inches; at 1000 pixels per inch the zoom drops
    // to 8192 / 12, about 682.7, while 96 stays 96.
    return std::min(pixelsPerInch, kLargestSide / longest);
}

std::unique_ptr<AOffscreenDevice> draw(ADatabase& database, const AFRect& area, double pixelsPerInch)
{
    const double zoom = fittedZoom(area, pixelsPerInch);
    auto device = std::make_unique<AOffscreenDevice>(
        nullptr, AFRect(0, 0, std::ceil(area.Width() * zoom), std::ceil(area.Height() * zoom)), 1, 24);
    device->Fill(kDesk, kDesk, kDesk);
    // The sheet, white, where it falls on the picture.
    const int left = std::max(0, int(std::lround(-area.left * zoom)));
    const int top = std::max(0, int(std::lround(-area.top * zoom)));
    const int right = std::min(device->getWidth(), int(std::lround((kSheetWidth - area.left) * zoom)));
    const int bottom = std::min(device->getHeight(), int(std::lround((kSheetHeight - area.top) * zoom)));
    // At 96 pixels per inch on that area the device is 912 x 1152 and the sheet spans pixels 48 to
    // 864 across, 48 to 1104 down; one white row is reused for each row.
    if (right > left && bottom > top) {
        const std::vector<uint8_t> white(size_t(right - left) * 3, 255);
        for (int y = top; y < bottom; ++y)
            device->writeBits(ARect(left, y, right, y + 1), white.data());
    }
    ADrawInfo info(ADrawInfo::kScreen, nullptr, 0);
    info.setMatrix(AQuickMatrix::translation(-area.left, -area.top) * AQuickMatrix::scaling(zoom, zoom));
    database.draw(device.get(), &info);
    return device;
}

}  // namespace APagePicture
