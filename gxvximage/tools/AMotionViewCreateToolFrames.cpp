// The frame stage of the Create Motion View tool: the duplicated bitmaps are brought to what a
// views package holds, one pixel size, 24-bit RGB and either all or none transparent, before
// the 3D image is made from them.
#include "tools/AMotionViewCreateTool.h"
#include "tools/OpaqueMask.h"

#include "raster/ChangeColorMode.h"
#include "raster/ResizeBitmap.h"
#include "ui/AResizeOptionsDlg.h"
#include "base/VxStringIds.h"

#include "host/progress/AProgressReporter.h"
#include "host/model/ATransparentBitmap.h"
#include "mfc/AfxMessageBox.h"
#include "pxrl/HTOBitmap.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

// The document shows the bitmap's pixels as they are stored: not turned, sheared or mirrored,
// and scaled alike across and down. Anything else has to be drawn into new pixels first.
bool showsPixelsAsStored(const AQuickMatrix& m)
{
    return std::fabs(m.a - m.d) < 1e-5 && std::fabs(m.b) < 1e-5 && std::fabs(m.c) < 1e-5 && m.a > 0.0;
}

// Where a raster lands in the document and how many pixels at dpi cover that place.
struct Footprint {
    AFRect box;
    int width = 0;
    int height = 0;
};

bool footprintOf(const AQuickMatrix& pixelToDocument, int width, int height, double dpi, Footprint& out)
{
    if (!pixelToDocument.isInvertible() || !std::isfinite(dpi) || dpi <= 0.0)
        return false;
    out.box = pixelToDocument.transform(AFRect(0, 0, width, height));
    // A hair below a whole pixel is rounding, not a pixel more.
    const double w = std::ceil(out.box.Width() * dpi - 1e-6);
    const double h = std::ceil(out.box.Height() * dpi - 1e-6);
    if (!(w >= 1.0 && h >= 1.0 && w <= HTOBitmap::kMaxSide && h <= HTOBitmap::kMaxSide))
        return false;
    out.width = int(w);
    out.height = int(h);
    return true;
}

// Draws source, placed by pixelToDocument, into target: new upright pixels covering the
// footprint. Colour lands on white; a mask is drawn as coverage, none outside the source.
bool rasterizeInto(ABitmap& target, HTOBitmap& source, const AQuickMatrix& pixelToDocument,
                   const Footprint& where, double dpi, bool asMask)
{
    if (!target.createBitmap(where.width, where.height, dpi, dpi, asMask ? 8 : 24, 1,
                             asMask ? BI_MASK : BI_COLOR, 0, nullptr))
        return false;
    target.setMatrix(AQuickMatrix::translation(where.box.left, where.box.top));

    const AQuickMatrix toSource = pixelToDocument.inverse();
    const size_t channels = asMask ? 1 : 3;
    const size_t sourceBytes = size_t(source.bytesPerPixel());
    std::vector<uint8_t> row(size_t(where.width) * channels);
    bool written = true;
    source.prepAccess();
    target.lockAccess();
    for (int y = 0; y < where.height && written; ++y) {
        for (int x = 0; x < where.width; ++x) {
            const AFPoint at = toSource.transform(
                AFPoint(where.box.left + (x + 0.5) / dpi, where.box.top + (y + 0.5) / dpi));
            uint8_t* out = row.data() + size_t(x) * channels;
            if (!(at.x >= 0.0 && at.y >= 0.0 && at.x < source.width() && at.y < source.height())) {
                std::fill(out, out + channels, asMask ? 0 : 255);
                continue;
            }
            const uint8_t* in = source.row(int(at.y)) + size_t(at.x) * sourceBytes;
            for (size_t c = 0; c < channels; ++c)
                out[c] = in[sourceBytes >= 3 ? c : 0];
        }
        written = target.writeData(ARect(0, y, where.width, y + 1), row.data(), -1) != 0;
    }
    target.unlockAccess();
    source.endAccess();
    return written;
}

// The entry drawn as the document shows it, at its own horizontal resolution: a new bitmap of
// the same kind (a transparent one with its mask drawn alike); null when it cannot be made.
std::unique_ptr<ABitmap> rasterizeEntry(const ABitmap& entry)
{
    HTOBitmap* raster = entry.getFinalHTOBmp();
    if (!raster)
        return nullptr;
    const double dpi = entry.getXDPI();
    const AQuickMatrix toDocument = entry.getPixelToDocument();
    Footprint where;
    if (!footprintOf(toDocument, raster->width(), raster->height(), dpi, where))
        return nullptr;

    auto* transparent = dynamic_cast<const ATransparentBitmap*>(&entry);
    std::unique_ptr<ABitmap> flat(transparent ? new ATransparentBitmap() : new ABitmap());
    if (!rasterizeInto(*flat, *raster, toDocument, where, dpi, false))
        return nullptr;
    flat->setName(entry.getName());

    const ABitmap* maskSource = transparent ? transparent->getMaskBitmap() : nullptr;
    HTOBitmap* maskRaster = maskSource ? maskSource->getFinalHTOBmp() : nullptr;
    if (maskRaster) {
        // The mask covers the bitmap's extent, whatever its own pixel count.
        const AQuickMatrix maskToDocument =
            AQuickMatrix::scaling(double(raster->width()) / maskRaster->width(),
                                  double(raster->height()) / maskRaster->height()) *
            toDocument;
        auto mask = std::make_unique<ABitmap>();
        if (!rasterizeInto(*mask, *maskRaster, maskToDocument, where, dpi, true))
            return nullptr;
        mask->setMatrix(flat->getMatrix());
        static_cast<ATransparentBitmap&>(*flat).setMaskBitmap(mask.release());
    }
    return flat;
}

bool isRgb24(const ABitmap& bitmap)
{
    // Asked without reading pixels that are still shared with the pictures or on disk.
    return bitmap.isRgb24();
}

// Whether the user has asked the running progress to stop. Used after a raster service that
// runs its own progress has failed, so that a cancel there is not reported as a failure.
bool userCancelled()
{
    AProgressReporter probe(0, 1, 0u);
    return probe.checkCancel();
}

// Replaces entry index of list by replacement (taken over) and deletes the old entry.
void replaceEntry(AObList& list, int index, std::unique_ptr<ABitmap> replacement)
{
    ARoot* old = list.GetAt(index);
    list.SetAt(index, replacement.release());
    delete old;
}

// What the frames have in common, learnt while they are brought to 24-bit colour.
struct FrameSurvey {
    bool sameSize = true;
    bool allTransparent = true;
    bool noneTransparent = true;
    int width = 0;
    int height = 0;
};

// Flattens every entry that is not shown as stored and brings it to 24-bit colour, under one
// progress; false when an entry cannot be, or the user stops (then cancelled is set).
bool convertFrames(AObList& bitmaps, FrameSurvey& survey, bool& cancelled)
{
    const int count = bitmaps.GetCount();
    AProgressReporter progress(1, 1, vxres::kConverting);
    int sum = 0;
    for (int i = 0; i < count; ++i) {
        auto* entry = dynamic_cast<ABitmap*>(bitmaps.GetAt(i));
        if (!entry || !entry->hasRaster())
            return false;
        const bool transparent = dynamic_cast<ATransparentBitmap*>(entry) != nullptr;
        (transparent ? survey.noneTransparent : survey.allTransparent) = false;

        if (!showsPixelsAsStored(entry->getMatrix())) {
            std::unique_ptr<ABitmap> flat = rasterizeEntry(*entry);
            if (!flat)
                return false;
            entry = flat.get();
            replaceEntry(bitmaps, i, std::move(flat));
        }

        // The first entry sets the size; its mask is held to it like every other, since a
        // frame whose mask does not fit cannot be stored.
        if (i == 0) {
            survey.width = entry->getWidth();
            survey.height = entry->getHeight();
        }
        const ABitmap* mask =
            transparent ? static_cast<ATransparentBitmap*>(entry)->getMaskBitmap() : nullptr;
        if (entry->getWidth() != survey.width || entry->getHeight() != survey.height ||
            (mask && (mask->getWidth() != survey.width || mask->getHeight() != survey.height)))
            survey.sameSize = false;

        if (!isRgb24(*entry) && !changeColorMode(entry, BI_COLOR, 24)) {
            cancelled = progress.checkCancel();
            return false;
        }

        sum += 100;
        progress.setProgress(nullptr, sum / count);
        if (progress.checkCancel()) {
            cancelled = true;
            return false;
        }
    }
    return true;
}

// Frames of different sizes: with the user's consent, every frame resized to what he chooses
// (the first frame's size offered). False when he declines or the resize fails.
bool resizeToOneSize(AObList& bitmaps, const FrameSurvey& survey, bool& cancelled)
{
    const AString question = AString::loadString(vxres::kImagesHaveDifferentSizes);
    if (AfxMessageBox(question.c_str(), MB_OKCANCEL) != IDOK)
        return false;
    AResizeOptionsDlg dlg;
    dlg.m_width = UINT(survey.width);
    dlg.m_height = UINT(survey.height);
    dlg.m_method = AResizeOptionsDlg::kBilinear;
    if (dlg.DoModal() != IDOK)
        return false;
    if (!resizeBitmaps(bitmaps, int(dlg.m_width), int(dlg.m_height), dlg.m_method)) {
        cancelled = userCancelled();
        return false;
    }
    return true;
}

// Some frames transparent, some not: the others get a mask that shows all of them.
bool maskEveryFrame(AObList& bitmaps)
{
    for (int i = 0; i < bitmaps.GetCount(); ++i) {
        auto* entry = static_cast<ABitmap*>(bitmaps.GetAt(i));
        if (dynamic_cast<ATransparentBitmap*>(entry))
            continue;
        std::unique_ptr<ABitmap> mask = makeOpaqueMask(*entry);
        auto made = std::make_unique<ATransparentBitmap>();
        if (!mask || !made->deepCopy(*entry))
            return false;
        made->setMaskBitmap(mask.release());
        replaceEntry(bitmaps, i, std::move(made));
    }
    return true;
}

}  // namespace

int AMotionViewCreateTool::prepareFrameBitmaps(AObList& bitmaps)
{
    m_progressCancelled = false;
    if (bitmaps.GetCount() < 1)
        return 0;
    FrameSurvey survey;
    if (!convertFrames(bitmaps, survey, m_progressCancelled))
        return 0;
    if (!survey.sameSize && !resizeToOneSize(bitmaps, survey, m_progressCancelled))
        return 0;
    if (!survey.allTransparent && !survey.noneTransparent && !maskEveryFrame(bitmaps))
        return 0;
    return 1;
}
