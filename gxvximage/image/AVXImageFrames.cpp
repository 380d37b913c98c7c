// How the 3D image's frames and its package's views exchange pixels; see AVXImageFrames.h.
#include "image/AVXImageFrames.h"
#include "image/AVXViewPixels.h"

#include "host/progress/AProgressReporter.h"
#include "host/core/AObList.h"
#include "host/model/ATransparentBitmap.h"

#include "doz/store/VxImage.h"

#include "pxrl/HTOBitmap.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// Rows between two looks at the progress reporter.
constexpr int kProgressRowStep = 20;

// A mask that is missing lets everything show.
constexpr uint8_t kOpaque = 255;

HTORect rowRect(int width, int y)
{
    return HTORect{0, y, width, y + 1};
}

// Brackets pixel access to a raster for as long as it lives.
class RasterAccess {
public:
    explicit RasterAccess(HTOBitmap* raster) : m_raster(raster)
    {
        if (m_raster)
            m_raster->prepAccess();
    }
    ~RasterAccess()
    {
        if (m_raster)
            m_raster->endAccess();
    }
    RasterAccess(const RasterAccess&) = delete;
    RasterAccess& operator=(const RasterAccess&) = delete;

private:
    HTOBitmap* m_raster;
};

// Splits a 4-byte view row: the colour is packed into the first 3 × width bytes of row, the
// mask bytes go to mask. Working forward is safe: pixel x's colour lands at or before where
// it was read.
void splitMaskedRow(uint8_t* row, uint8_t* mask, int width)
{
    for (int x = 0; x < width; ++x) {
        const uint8_t* in = row + size_t(x) * 4;
        uint8_t* out = row + size_t(x) * 3;
        const uint8_t r = in[0], g = in[1], b = in[2];
        mask[x] = in[3];
        out[0] = r;
        out[1] = g;
        out[2] = b;
    }
}

// Builds one view row from a frame row of any colour depth (1 byte grey, 3 or 4 bytes colour)
// and, for masked views, the first byte of each mask pixel.
void composeViewRow(const uint8_t* colour, int colourBytes, const uint8_t* mask, int maskBytes, bool withMask,
                    int width, uint8_t* out)
{
    const int outBytes = withMask ? 4 : 3;
    for (int x = 0; x < width; ++x) {
        const uint8_t* in = colour + size_t(x) * size_t(colourBytes);
        uint8_t* o = out + size_t(x) * size_t(outBytes);
        if (colourBytes == 1) {
            o[0] = o[1] = o[2] = in[0];
        } else {
            o[0] = in[0];
            o[1] = in[1];
            o[2] = in[2];
        }
        if (withMask)
            o[3] = mask ? mask[size_t(x) * size_t(maskBytes)] : kOpaque;
    }
}

gxv::Status unreadableRow(int y)
{
    return gxv::Status::failure("row " + std::to_string(y + 1) + " of the frame cannot be read");
}

gxv::Status noMemory(int width, int height)
{
    return gxv::Status::failure("no memory for a frame of " + std::to_string(width) + " x " +
                                std::to_string(height) + " pixels");
}

bool isViewFormat(int format)
{
    return format == vx_doz::kFormatRGB || format == vx_doz::kFormatRGBMask;
}

// Writes colour (with mask's bytes, for a masked view) into view row by row.
gxv::Status writeViewRows(const HTOBitmap& colour, const HTOBitmap* mask, bool masked, size_t scanline,
                          vx_doz::VxImage& view)
{
    const int width = colour.width();
    const int colourBytes = colour.bytesPerPixel();
    const int maskBytes = mask ? mask->bytesPerPixel() : 0;
    // A 24-bit frame going to a colour view is read straight into the view's row.
    const bool direct = !masked && colourBytes == 3;
    std::vector<uint8_t> out(scanline);
    std::vector<uint8_t> colourRow(direct ? 0 : size_t(width) * size_t(colourBytes));
    std::vector<uint8_t> maskRow(mask ? size_t(width) * size_t(maskBytes) : 0);
    for (int y = 0; y < colour.height(); ++y) {
        if (direct) {
            if (colour.getBits(rowRect(width, y), out.data()) != HTO_OK)
                return unreadableRow(y);
        } else {
            if (colour.getBits(rowRect(width, y), colourRow.data()) != HTO_OK ||
                (mask && mask->getBits(rowRect(width, y), maskRow.data()) != HTO_OK))
                return unreadableRow(y);
            composeViewRow(colourRow.data(), colourBytes, mask ? maskRow.data() : nullptr, maskBytes, masked,
                           width, out.data());
        }
        if (view.WriteScanline(out.data(), y) != vx_doz::kVxOk)
            return gxv::Status::failure(view.GetLastErrorText());
    }
    return {};
}

}  // namespace

gxv::Expected<std::unique_ptr<ABitmap>>
AVXImageFrames::fromView(vx_doz::VxImage& view, double dpi, AProgressReporter* progress, int base, int span)
{
    using gxv::Status;
    const int format = view.GetImageFormat();
    if (!isViewFormat(format))
        return Status::failure("the view is of a kind a frame cannot hold");
    const bool masked = format == vx_doz::kFormatRGBMask;
    const int width = view.GetImageWidth();
    const int height = view.GetImageHeight();

    std::unique_ptr<ABitmap> frame(masked ? new ATransparentBitmap() : new ABitmap());
    if (!frame->createBitmap(width, height, dpi, dpi, 24, 1, BI_COLOR, 0, nullptr))
        return noMemory(width, height);
    // The mask is made as the 8-bit mask it ends up as, so no colour copy of it is ever held.
    std::unique_ptr<ABitmap> mask;
    if (masked) {
        mask = std::make_unique<ABitmap>();
        if (!mask->createBitmap(width, height, dpi, dpi, 8, 1, BI_MASK, 0, nullptr))
            return noMemory(width, height);
    }

    const size_t scanline = size_t(view.GetScanlineSize());
    if (scanline != size_t(width) * (masked ? 4 : 3))
        return Status::failure("the view's rows do not match its size");
    std::vector<uint8_t> row(scanline);
    std::vector<uint8_t> maskRow(masked ? size_t(width) : 0);

    HTOBitmap* colourRaster = frame->getFinalHTOBmp();
    HTOBitmap* maskRaster = mask ? mask->getFinalHTOBmp() : nullptr;
    RasterAccess colourAccess(colourRaster);
    RasterAccess maskAccess(maskRaster);
    for (int y = 0; y < height; ++y) {
        if (progress && y % kProgressRowStep == 0) {
            if (progress->checkCancel())
                return Status::cancelled();
            progress->setProgress(nullptr,
                                  int(unsigned(base) + unsigned(y) * unsigned(span) / unsigned(height)));
        }
        if (view.ReadScanline(row.data(), y) != vx_doz::kVxOk)
            return Status::failure(view.GetLastErrorText());
        if (masked) {
            splitMaskedRow(row.data(), maskRow.data(), width);
            if (maskRaster->setBits(rowRect(width, y), maskRow.data()) != HTO_OK)
                return unreadableRow(y);
        }
        if (colourRaster->setBits(rowRect(width, y), row.data()) != HTO_OK)
            return unreadableRow(y);
    }

    if (masked)
        static_cast<ATransparentBitmap*>(frame.get())->setMaskBitmap(mask.release());
    return frame;
}

gxv::Status AVXImageFrames::toView(const ABitmap& frame, vx_doz::VxImage& view)
{
    using gxv::Status;
    const int format = view.GetImageFormat();
    if (!isViewFormat(format))
        return Status::failure("the view is of a kind a frame cannot fill");
    const bool masked = format == vx_doz::kFormatRGBMask;

    // Read only: pixels still shared with the pictures they were copied from are not copied.
    const HTOBitmap* colour = frame.getPixelsToRead();
    if (!colour)
        return Status::failure(frame.lastError());
    const int width = colour->width();
    const int height = colour->height();
    const size_t scanline = size_t(view.GetScanlineSize());
    if (view.GetImageWidth() != width || view.GetImageHeight() != height ||
        scanline != size_t(width) * (masked ? 4 : 3))
        return Status::failure("the frame is not of the view's size");

    // A masked view takes its mask bytes from the frame's mask; a transparent frame without
    // one is opaque.
    const HTOBitmap* mask = nullptr;
    if (masked) {
        auto* transparent = dynamic_cast<const ATransparentBitmap*>(&frame);
        if (!transparent)
            return Status::failure("the frame has no transparency for a view with a mask");
        if (const ABitmap* maskBitmap = transparent->getMaskBitmap()) {
            mask = maskBitmap->getPixelsToRead();
            if (!mask && maskBitmap->hasPixelSource())
                return Status::failure(maskBitmap->lastError());
            if (mask && (mask->width() != width || mask->height() != height))
                return Status::failure("the frame's mask is not of the frame's size");
        }
    }

    const int colourBytes = colour->bytesPerPixel();
    if (colourBytes != 1 && colourBytes != 3 && colourBytes != 4)
        return Status::failure("the frame's pixels are of a depth a view cannot take");
    return writeViewRows(*colour, mask, masked, scanline, view);
}

namespace {

// Pixels of frames the image keeps in memory beyond what it must (frames being edited stay
// whatever this says); GXV_FRAME_BUDGET_MB changes it.
uint64_t frameBudgetBytes()
{
    uint64_t megabytes = 256;
    if (const char* text = std::getenv("GXV_FRAME_BUDGET_MB"))
        megabytes = std::strtoull(text, nullptr, 10);
    return megabytes << 20;
}

ABitmap* maskOf(const ABitmap* frame)
{
    auto* transparent = dynamic_cast<const ATransparentBitmap*>(frame);
    return transparent ? transparent->getMaskBitmap() : nullptr;
}

bool partIsFile(const ABitmap* part, const std::string& path)
{
    auto* pixels = part ? dynamic_cast<const AVXViewPixels*>(part->getPixelSource().get()) : nullptr;
    return pixels && part->isUnchangedFromSource() && pixels->reads(path);
}

}  // namespace

gxv::Expected<std::unique_ptr<ABitmap>> AVXImageFrames::onDemand(const std::string& path,
                                                                 const std::string& name, bool masked,
                                                                 int width, int height, double dpi,
                                                                 bool& exhausted)
{
    const gxv::Expected<std::shared_ptr<const AVXViewPixels::File>> opened =
        AVXViewPixels::open(path, name, &exhausted);
    if (!opened)
        return opened.status();
    const std::shared_ptr<const AVXViewPixels::File>& file = *opened;
    using Part = AVXViewPixels::Part;
    std::unique_ptr<ABitmap> frame(masked ? new ATransparentBitmap() : new ABitmap());
    if (!frame->setPixelSource(std::make_shared<AVXViewPixels>(file, Part::Colour, dpi), width, height, dpi,
                               dpi, 24, BI_COLOR))
        return noMemory(width, height);
    if (masked) {
        auto mask = std::make_unique<ABitmap>();
        if (!mask->setPixelSource(std::make_shared<AVXViewPixels>(file, Part::Mask, dpi), width, height, dpi,
                                  dpi, 8, BI_MASK))
            return noMemory(width, height);
        static_cast<ATransparentBitmap*>(frame.get())->setMaskBitmap(mask.release());
    }
    return frame;
}

void AVXImageFrames::bindToView(ABitmap& frame, const std::string& path, bool masked)
{
    // Only pixels of the layout the view gives back: a 32-bit or grey frame stays as it is.
    // Pixels not read yet stay unread: the rebinding checks their layout.
    if (frame.getResultCount() != 0 || !frame.isRgb24())
        return;
    const gxv::Expected<std::shared_ptr<const AVXViewPixels::File>> opened = AVXViewPixels::open(path, path);
    if (!opened)
        return;
    const std::shared_ptr<const AVXViewPixels::File>& file = *opened;
    const int width = frame.getWidth(), height = frame.getHeight();
    const double dpi = frame.getXDPI();
    using Part = AVXViewPixels::Part;
    frame.rebindPixelSource(std::make_shared<AVXViewPixels>(file, Part::Colour, dpi), width, height, 24,
                            BI_COLOR);
    ABitmap* mask = maskOf(&frame);
    if (masked && mask && mask->getResultCount() == 0 && mask->getBitsPerPixel() == 8)
        mask->rebindPixelSource(std::make_shared<AVXViewPixels>(file, Part::Mask, dpi), width, height, 8,
                                BI_MASK);
}

bool AVXImageFrames::isView(const ABitmap* frame, const std::string& path, bool masked)
{
    if (!partIsFile(frame, path))
        return false;
    // A masked view holds the mask too; a frame without one would be written opaque.
    return !masked || partIsFile(maskOf(frame), path);
}

void AVXImageFrames::trimPixels(const AObList& frames, const ABitmap* spared)
{
    const uint64_t budget = frameBudgetBytes();
    uint64_t held = 0;
    for (ARoot* entry : frames) {
        auto* frame = static_cast<ABitmap*>(entry);
        held += frame->loadedBytes();
        if (ABitmap* mask = maskOf(frame))
            held += mask->loadedBytes();
    }
    for (ARoot* entry : frames) {
        if (held <= budget)
            return;
        auto* frame = static_cast<ABitmap*>(entry);
        if (frame == spared)
            continue;
        for (ABitmap* part : {frame, maskOf(frame)}) {
            if (!part)
                continue;
            const uint64_t bytes = part->loadedBytes();
            if (part->dropPixels())
                held -= bytes;
        }
    }
}
