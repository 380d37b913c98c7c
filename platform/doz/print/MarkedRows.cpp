/*
 * Serves the print row by row as the interlaced image with alignment bars added. Without rotation
 * the bars are whole rows above and below the image, built once in the constructor and copied out.
 * With rotation they are columns to the left and right, and each row's bar pixels take one shade.
 * isDark picks every shade from the pixel's own index, so the bands track the lens pitch exactly.
 */
#include "doz/print/MarkedRows.h"

#include <cmath>
#include <cstring>

namespace vx_doz {

namespace {
constexpr uint8_t kDark = 0;
constexpr uint8_t kLight = 255;

bool hasBefore(MarkPlace place)
{
    return place == MarkPlace::Before || place == MarkPlace::Both;
}
}  // namespace

int MarkedRows::addedPixels(MarkPlace place, int barPixels)
{
    return barCount(place) * barPixels;
}

MarkedRows::MarkedRows(RowSource& image, double dpi, double lpi, bool rotate, MarkPlace place, int barPixels)
    : image_(image), dpi_(dpi), lpi_(lpi), rotate_(rotate), before_(hasBefore(place) ? barPixels : 0),
      width_(image.width() + (rotate ? addedPixels(place, barPixels) : 0)),
      height_(image.height() + (rotate ? 0 : addedPixels(place, barPixels)))
{
    // Rotated bars change shade from row to row, so the shared bar row is needed only for
    // unrotated bars.
    if (rotate_ || place == MarkPlace::None)
        return;
    barRow_.resize(size_t(width_) * 3);
    for (int x = 0; x < width_; ++x)
        std::memset(barRow_.data() + size_t(x) * 3, isDark(x) ? kDark : kLight, 3);
}

// The same rule as the lens layout's: a pixel belongs where its centre lies.
bool MarkedRows::isDark(int p) const
{
    // This is the pixel centre's position in lenses. For example, at 600 DPI and 100 LPI a lens is
    // 6 pixels: pixel 2 gives 2.5 × 100 / 600 ≈ 0.417, below half, so it is dark; pixel 3 gives
    // 0.583, so it is light.
    const double inLenses = (p + 0.5) * lpi_ / dpi_;
    return inLenses - std::floor(inLenses) < 0.5;
}

gxv::Status MarkedRows::read(int y, uint8_t* out)
{
    if (!rotate_) {
        const int imageRow = y - before_;
        if (imageRow >= 0 && imageRow < image_.height())
            return image_.read(imageRow, out);
        std::memcpy(out, barRow_.data(), barRow_.size());
        return {};
    }
    // The image is placed after the left bar's pixels so that both bars can be painted around it.
    // When rotated, y runs across the lenses, so one shade serves the whole row.
    if (gxv::Status status = image_.read(y, out + size_t(before_) * 3); !status)
        return status;
    const uint8_t shade = isDark(y) ? kDark : kLight;
    std::memset(out, shade, size_t(before_) * 3);
    const size_t imageEnd = size_t(before_ + image_.width()) * 3;
    std::memset(out + imageEnd, shade, size_t(width_) * 3 - imageEnd);
    return {};
}

}  // namespace vx_doz
