/*
 * Hands out the source's sRGB rows in the printer profile's colour space, converting a batch of up
 * to kBatchRows rows whenever a requested row lies outside the batch held. create decides between
 * passing rows through (no profile path) and converting them with two transforms made from the
 * same arguments. convertBatch reads the batch into rgb_ and converts it into out_, the first half
 * with transform_ on the calling thread and the rest with second_ on another. batchFirst_ and
 * batchRows_ record which rows out_ holds, and readRow copies its row from there.
 */
#include "doz/PrintColourRows.h"

#include "color/ColorProfile.h"
#include "color/ColorTransform.h"

#include <algorithm>
#include <cstring>
#include <future>
#include <system_error>

namespace vx_doz {

namespace {

// Rows a batch: enough that starting the second thread costs little, few enough that the
// batch stays a small part of the memory a print takes.
constexpr int kBatchRows = 32;

}  // namespace

PrintColourRows::~PrintColourRows() = default;

std::unique_ptr<PrintColourRows> PrintColourRows::create(RowSource& source, const ProductionParams& params,
                                                         std::string& why)
{
    std::unique_ptr<PrintColourRows> rows(new PrintColourRows(source));
    auto srgb = ColorProfile::srgb();
    const std::string& path = params.GetOutputProfilePath();
    if (path.empty()) {
        // transform_ stays null here, so readRow passes every row straight through, and the file
        // is tagged with the sRGB profile.
        rows->profile_ = srgb->bytes();
        return rows;
    }
    auto printer = ColorProfile::fromFile(path, why);
    if (!printer) {
        // why already holds fromFile's reason; the prefix says which profile it concerns.
        why = "the printer profile " + why;
        return nullptr;
    }
    const ColorProfile::Space space = printer->space();
    if (space != ColorProfile::Space::Rgb && space != ColorProfile::Space::Cmyk) {
        why = "the printer profile " + path + " is neither an RGB nor a CMYK profile";
        return nullptr;
    }
    // cmyk_ sets both the transform's output layout and bytesPerPixel, 4 against 3.
    rows->cmyk_ = space == ColorProfile::Space::Cmyk;
    const auto layout = rows->cmyk_ ? ColorTransform::Layout::Cmyk : ColorTransform::Layout::Rgb;
    rows->transform_ = ColorTransform::create(*srgb, ColorTransform::Layout::Rgb, *printer, layout,
                                              params.GetRenderingIntent(), why);
    // The second transform is only attempted once the first exists, so a first failure's reason in
    // why is not overwritten.
    if (rows->transform_)
        rows->second_ = ColorTransform::create(*srgb, ColorTransform::Layout::Rgb, *printer, layout,
                                               params.GetRenderingIntent(), why);
    if (!rows->transform_ || !rows->second_) {
        why = "the printer profile " + path + ": " + why;
        return nullptr;
    }
    rows->profile_ = printer->bytes();
    return rows;
}

VxStatus PrintColourRows::readRow(int y, uint8_t* out)
{
    if (!transform_)
        return source_.readRow(y, out);
    // batchRows_ of 0, at the start or after a failed batch, makes every row miss. After a batch
    // at 0 of 32 rows, y = 32 starts the next batch at 32.
    if (y < batchFirst_ || y >= batchFirst_ + batchRows_)
        if (VxStatus status = convertBatch(y))
            return status;
    const size_t outBytes = rowBytes();
    // out_ holds the batch's rows back to back, rowBytes() each. With batchFirst_ 32, y = 40 reads
    // the ninth row.
    std::memcpy(out, out_.data() + size_t(y - batchFirst_) * outBytes, outBytes);
    return kVxOk;
}

VxStatus PrintColourRows::convertBatch(int first)
{
    // Marking the batch empty first means a failure below leaves nothing that readRow would take
    // as converted.
    batchRows_ = 0;
    const size_t inBytes = source_.rowBytes();
    if (first < 0 || first >= height()) {
        rgb_.resize(inBytes);
        // rgb_ gets room for one row only as a destination; the call exists for the status it
        // returns.
        return source_.readRow(first, rgb_.data());  // the source words the refusal
    }
    // The last batch may be shorter: height 100 and first 96 give 4 rows.
    const int rows = std::min(kBatchRows, height() - first);
    const size_t outBytes = rowBytes();
    rgb_.resize(inBytes * size_t(rows));
    out_.resize(outBytes * size_t(rows));
    for (int r = 0; r < rows; ++r)
        if (VxStatus status = source_.readRow(first + r, rgb_.data() + inBytes * size_t(r)))
            return status;
    auto convertRows = [&](const ColorTransform& transform, int from, int to) {
        for (int r = from; r < to; ++r)
            transform.convert(rgb_.data() + inBytes * size_t(r), out_.data() + outBytes * size_t(r),
                              size_t(width()));
    };
    // 32 rows split as 0..15 here and 16..31 on the other thread; a 1-row batch gives half 0, so
    // second_ converts that one row.
    const int half = rows / 2;
    std::future<void> secondHalf;
    try {
        secondHalf = std::async(std::launch::async, [&] { convertRows(*second_, half, rows); });
    } catch (const std::system_error&) {
        // The second half then runs here with second_, before the first half.
        convertRows(*second_, half, rows);  // no thread to be had: this one does it all
    }
    convertRows(*transform_, 0, half);
    // The lambdas capture by reference, so the other thread must finish before the batch is marked
    // valid or this frame is left.
    if (secondHalf.valid())
        secondHalf.wait();
    batchFirst_ = first;
    batchRows_ = rows;
    return kVxOk;
}

}  // namespace vx_doz
