/*
 * Builds a contact sheet. layoutFor picks a grid of equal cells from the picture count and the
 * options, and sheetSize turns that grid into pixels. make fills a new 24-bit ABitmap with the
 * background colour. It then places each picture through placeThumbnail, which shrinks it with
 * ABitmapFileWriter::renderRgb, centres it in its cell and draws its number from a built-in digit
 * table. write makes the sheet and saves it with ABitmapPngWriter. Every pixel write happens
 * between the canvas's prepAccess and endAccess.
 */
#include "host/formats/ABitmapContactSheetWriter.h"

#include "host/model/ABitmap.h"
#include "host/formats/ABitmapFileWriter.h"
#include "host/formats/ABitmapPngWriter.h"

#include "pxrl/HTOBitmap.h"

#include <algorithm>
#include <cmath>

namespace {

// Digits 0-9 in a 3 x 5 grid, one row a byte (bit 2 is the left column), drawn kLabelScale
// times larger: numbers readable on any sheet without a font file.
constexpr uint8_t kDigits[10][5] = {
    {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7}, {5, 5, 7, 1, 1},
    {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 1, 1}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7},
};
constexpr int kLabelScale = 2;
// Each glyph cell is drawn kLabelScale pixels square, so a digit is 6 x 10 pixels and advances 8,
// leaving 2 pixels between digits.
constexpr int kGlyphWidth = 3 * kLabelScale;
constexpr int kGlyphHeight = 5 * kLabelScale;
constexpr int kGlyphAdvance = kGlyphWidth + kLabelScale;
constexpr uint8_t kLabelGrey = 64;
constexpr double kSheetDpi = 72.0;

struct Layout {
    int columns = 1;
    int rows = 1;
    int thumb = 1;
    int gap = 0;
    int labelBand = 0;  // height under each thumbnail kept for its number
    int cellHeight() const { return thumb + labelBand; }
};

Layout layoutFor(int count, const AContactSheetOptions& options)
{
    Layout layout;
    layout.thumb = std::max(1, options.thumbnailSize);
    layout.gap = std::max(0, options.gap);
    // Glyph height plus half the gap, but at least 2: a gap of 8 gives a band of 10 + 4 = 14.
    layout.labelBand = options.labels ? kGlyphHeight + std::max(2, layout.gap / 2) : 0;
    // A count of 0 or less is treated as 1, so the grid always has at least one cell.
    count = std::max(1, count);
    // With columns at 0, 10 pictures give ceil(sqrt(10)) = 4 columns and (10 + 3) / 4 = 3 rows;
    // asking for 6 columns with 3 pictures gives 3.
    layout.columns =
        options.columns > 0 ? std::min(options.columns, count) : int(std::ceil(std::sqrt(double(count))));
    layout.rows = (count + layout.columns - 1) / layout.columns;
    return layout;
}

void drawNumber(HTOBitmap& sheet, int number, int centreX, int top)
{
    const std::string text = std::to_string(number);
    // Each digit advances kGlyphAdvance, less the spacing after the last digit: "12" is 2 * 8 - 2
    // = 14 pixels wide.
    const int width = int(text.size()) * kGlyphAdvance - kLabelScale;
    int left = centreX - width / 2;
    for (char c : text) {
        // Numbers here start at 1, so to_string yields only digits and c - '0' stays within 0 to
        // 9.
        const uint8_t* glyph = kDigits[c - '0'];
        for (int gy = 0; gy < kGlyphHeight; ++gy) {
            const int y = top + gy;
            // Clipping is done per pixel, so a label near an edge never writes outside the sheet.
            if (y < 0 || y >= sheet.height())
                continue;
            for (int gx = 0; gx < kGlyphWidth; ++gx) {
                const int x = left + gx;
                // gy / kLabelScale picks the glyph row and gx / kLabelScale the column; 4 >>
                // column tests bit 2 for the left column.
                const bool ink = glyph[gy / kLabelScale] & (4 >> (gx / kLabelScale));
                if (!ink || x < 0 || x >= sheet.width())
                    continue;
                uint8_t* px = sheet.row(y) + size_t(x) * 3;
                px[0] = px[1] = px[2] = kLabelGrey;
            }
        }
        left += kGlyphAdvance;
    }
}

// Draws picture `index` (from 0) shrunk into its cell, centred, with its number under it when
// labels are asked for.
gxv::Status placeThumbnail(HTOBitmap& canvas, const Layout& layout, int index, const ABitmap* bitmap,
                           const AContactSheetOptions& options, std::vector<uint8_t>& thumb)
{
    if (!bitmap || bitmap->getWidth() <= 0 || bitmap->getHeight() <= 0)
        return gxv::Status::failure("picture " + std::to_string(index + 1) + " has no pixels");
    // The 1.0 cap means a picture is never enlarged: a 1024 x 512 picture in a 256 cell scales by
    // 0.25 to 256 x 128.
    const double scale = std::min(
        {1.0, double(layout.thumb) / bitmap->getWidth(), double(layout.thumb) / bitmap->getHeight()});
    const int tw = std::max(1, int(std::lround(bitmap->getWidth() * scale)));
    const int th = std::max(1, int(std::lround(bitmap->getHeight() * scale)));
    // thumb is the caller's buffer, reused for every picture.
    if (const gxv::Status rendered = ABitmapFileWriter::renderRgb(*bitmap, tw, th, options.background, thumb);
        !rendered)
        return rendered.prefixed("picture " + std::to_string(index + 1) + ": ");
    const int column = index % layout.columns;
    const int row = index / layout.columns;
    // With gap 8 and thumb 256, column 2 starts at 8 + 2 * 264 = 536; rows also step over the
    // label band.
    const int cellLeft = layout.gap + column * (layout.thumb + layout.gap);
    const int cellTop = layout.gap + row * (layout.cellHeight() + layout.gap);
    // Centred within the square thumbnail area; the label band lies below it.
    const int left = cellLeft + (layout.thumb - tw) / 2;
    const int top = cellTop + (layout.thumb - th) / 2;
    for (int y = 0; y < th; ++y)
        std::copy_n(thumb.data() + size_t(y) * tw * 3, size_t(tw) * 3,
                    canvas.row(top + y) + size_t(left) * 3);
    if (options.labels)
        drawNumber(canvas, index + 1, cellLeft + layout.thumb / 2,
                   cellTop + layout.thumb + (layout.labelBand - kGlyphHeight) / 2);
    return gxv::Status::ok();
}

}  // namespace

void ABitmapContactSheetWriter::sheetSize(int count, const AContactSheetOptions& options, int& width,
                                          int& height)
{
    const Layout layout = layoutFor(count, options);
    // Four columns of 256 with gap 8 give 4 * 256 + 5 * 8 = 1064 pixels; the gaps include both
    // outer margins.
    width = layout.columns * layout.thumb + (layout.columns + 1) * layout.gap;
    height = layout.rows * layout.cellHeight() + (layout.rows + 1) * layout.gap;
}

gxv::Expected<std::unique_ptr<ABitmap>>
ABitmapContactSheetWriter::make(const std::vector<const ABitmap*>& bitmaps,
                                const AContactSheetOptions& options)
{
    if (bitmaps.empty())
        return gxv::Status::failure("there are no pictures for the contact sheet");
    const Layout layout = layoutFor(int(bitmaps.size()), options);
    int width = 0, height = 0;
    sheetSize(int(bitmaps.size()), options, width, height);
    // The size is checked before any memory is asked for.
    if (HTOBitmap::checkSize(width, height, BI_COLOR, 24) != HTO_OK)
        return gxv::Status::failure("a contact sheet of " + std::to_string(width) + " x " +
                                    std::to_string(height) + " pixels is too large");
    auto sheet = std::make_unique<ABitmap>();
    if (!sheet->createBitmap(width, height, kSheetDpi, kSheetDpi, 24, 1, BI_COLOR, 0, nullptr))
        return gxv::Status::failure("not enough memory for the contact sheet");
    HTOBitmap& canvas = *sheet->getFinalHTOBmp();
    canvas.prepAccess();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            std::copy(options.background, options.background + 3, canvas.row(y) + size_t(x) * 3);
    std::vector<uint8_t> thumb;
    gxv::Status placed;
    // Stops at the first picture that fails; endAccess still runs before that failure is returned.
    for (size_t i = 0; placed && i < bitmaps.size(); ++i)
        placed = placeThumbnail(canvas, layout, int(i), bitmaps[i], options, thumb);
    canvas.endAccess();
    if (!placed)
        return placed;
    return sheet;
}

gxv::Status ABitmapContactSheetWriter::write(const std::vector<const ABitmap*>& bitmaps,
                                             const AFilePath& path, const AContactSheetOptions& options)
{
    auto sheet = make(bitmaps, options);
    if (!sheet)
        return sheet.status().prefixed(path.str() + ": ");
    return ABitmapPngWriter::write(**sheet, path);
}
