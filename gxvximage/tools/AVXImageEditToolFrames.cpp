// The frame operations of the 3D image edit tool: separators and repeated frames, blended
// frames, taking them out again, and vectors burnt into the frames. Each runs in one change
// bracket, so it is one undo step, and a failure or a cancel part-way undoes the whole bracket.
#include "tools/AVXImageEditTool.h"

#include "image/AVXImage.h"
#include "tools/AVXFrameMarks.h"
#include "tools/OpaqueMask.h"
#include "base/VxStringIds.h"

#include "host/model/ADatabase.h"
#include "host/progress/AProgressReporter.h"
#include "host/model/ATransparentBitmap.h"

#include "mfc/AfxMessageBox.h"

#include "pxrl/HTOBitmap.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

void tell(const char* text)
{
    AfxMessageBox(text, MB_OK | MB_ICONSTOP);
}

bool sameLayout(const ABitmap* a, const ABitmap* b)
{
    const HTOBitmap* ra = a ? a->getFinalHTOBmp() : nullptr;
    const HTOBitmap* rb = b ? b->getFinalHTOBmp() : nullptr;
    return ra && rb && ra->width() == rb->width() && ra->height() == rb->height() &&
           ra->bitsPerPixel() == rb->bitsPerPixel() && ra->type() == rb->type();
}

const ABitmap* maskOf(const ABitmap* frame)
{
    auto* transparent = dynamic_cast<const ATransparentBitmap*>(frame);
    return transparent ? transparent->getMaskBitmap() : nullptr;
}

// Fills target (of a's layout, already made) with a·(1 − t) + b·t, byte by byte, row by row.
// The tiny bias keeps equal bytes equal where the floating-point sum falls just short.
bool blendInto(ABitmap& target, const ABitmap& a, const ABitmap& b, double t)
{
    HTOBitmap* ra = a.getHTOBitmap();
    HTOBitmap* rb = b.getHTOBitmap();
    HTOBitmap* out = target.getHTOBitmap();
    const HTOBmpInfo& info = ra->getBmpInfo();
    const size_t rowBytes = info.rowBytes;
    std::vector<uint8_t> rows(rowBytes * 3);
    uint8_t* rowA = rows.data();
    uint8_t* rowB = rowA + rowBytes;
    uint8_t* rowOut = rowB + rowBytes;
    ra->prepAccess();
    rb->prepAccess();
    out->prepAccess();
    bool ok = true;
    for (int y = 0; y < info.height && ok; ++y) {
        const HTORect row{0, y, info.width, y + 1};
        ok = ra->getBits(row, rowA) == HTO_OK && rb->getBits(row, rowB) == HTO_OK;
        for (size_t i = 0; ok && i < rowBytes; ++i)
            rowOut[i] = uint8_t(std::trunc(rowA[i] * (1.0 - t) + rowB[i] * t + 1e-9));
        ok = ok && out->setBits(row, rowOut) == HTO_OK;
    }
    out->endAccess();
    rb->endAccess();
    ra->endAccess();
    return ok;
}

// A new plain bitmap of a's size, resolution and colour mode; null when it cannot be made.
std::unique_ptr<ABitmap> newLike(const ABitmap& a, bool transparent, int mark)
{
    std::unique_ptr<ABitmap> made(newMarkedFrame(transparent, mark));
    const HTOBitmap* raster = a.getFinalHTOBmp();
    if (!made || !raster ||
        !made->createBitmap(raster->width(), raster->height(), a.getXDPI(), a.getYDPI(),
                            raster->bitsPerPixel(), 1, raster->type(), 0, nullptr))
        return nullptr;
    return made;
}

// The frame between a and b at t (0 is a, 1 is b), masks blended too; marked as a blend.
ABitmap* blendFrames(const ABitmap& a, const ABitmap& b, double t)
{
    const ABitmap* maskA = maskOf(&a);
    const ABitmap* maskB = maskOf(&b);
    const bool transparent = dynamic_cast<const ATransparentBitmap*>(&a) != nullptr;
    std::unique_ptr<ABitmap> frame = newLike(a, transparent, kFrameBlended);
    if (!frame || !blendInto(*frame, a, b, t))
        return nullptr;
    if (transparent && maskA) {
        std::unique_ptr<ABitmap> mask = newLike(*maskA, false, kFrameUnmarked);
        // A frame without a mask shows all of itself.
        if (!mask || !(maskB && sameLayout(maskA, maskB) ? blendInto(*mask, *maskA, *maskB, t)
                                                         : mask->deepCopy(*maskA)))
            return nullptr;
        mask->setMatrix(a.getMatrix());
        static_cast<ATransparentBitmap*>(frame.get())->setMaskBitmap(mask.release());
    }
    return frame.release();
}

// A separator like src: its size and resolution, 24-bit colour cleared to colour, and for a
// transparent src a mask that shows it whole, as a plain bitmap among masked ones is shown, so
// that the separator's colour is seen on screen and in a flattened composite as in print.
ABitmap* newSeparator(const ABitmap& src, BYTE red, BYTE green, BYTE blue)
{
    const bool transparent = dynamic_cast<const ATransparentBitmap*>(&src) != nullptr;
    std::unique_ptr<ABitmap> frame(newMarkedFrame(transparent, kFrameSeparator));
    const int width = src.getWidth(), height = src.getHeight();
    if (!frame ||
        !frame->createBitmap(width, height, src.getXDPI(), src.getYDPI(), 24, 1, BI_COLOR, 0, nullptr))
        return nullptr;
    HTOBitmap* raster = frame->getHTOBitmap();
    std::vector<uint8_t> row(size_t(width) * 3);
    for (int x = 0; x < width; ++x) {
        row[size_t(x) * 3] = red;
        row[size_t(x) * 3 + 1] = green;
        row[size_t(x) * 3 + 2] = blue;
    }
    raster->prepAccess();
    for (int y = 0; y < height; ++y)
        raster->setBits(HTORect{0, y, width, y + 1}, row.data());
    raster->endAccess();
    if (transparent) {
        std::unique_ptr<ABitmap> mask = makeOpaqueMask(src);
        if (!mask)
            return nullptr;
        static_cast<ATransparentBitmap*>(frame.get())->setMaskBitmap(mask.release());
    }
    return frame.release();
}

// Inserts frames one after another into an image inside the tool's open change bracket, with
// progress; the first failure or cancel undoes the bracket.
class FrameInserter {
public:
    FrameInserter(ATool& tool, AVXImage& image, int planned)
        : m_tool(tool), m_image(image), m_planned(planned),
          m_progress(1, 1, static_cast<const char*>(nullptr))
    {}

    // Puts frame (taken over; null stands for a frame that could not be made) at index.
    bool insert(ABitmap* frame, int index)
    {
        if (!frame || !m_image.onInsertFrame(frame, index)) {
            delete frame;
            if (!frame)
                tell(AVXImageEditTool::kNotEnoughMemoryMessage);
            m_tool.abortChangeObject();
            return false;
        }
        ++m_inserted;
        if (m_progress.checkCancel()) {
            m_tool.abortChangeObject();
            return false;
        }
        // A plan of nothing (one frame, no separators) has no percentage to show.
        if (m_planned > 0)
            m_progress.setProgress(nullptr, int(100LL * m_inserted / m_planned));
        return true;
    }

private:
    ATool& m_tool;
    AVXImage& m_image;
    int m_planned;
    int m_inserted = 0;
    AProgressReporter m_progress;
};

}  // namespace

bool AVXImageEditTool::refuseFrameEdit() const
{
    if (m_target->getPackageType() != AVXImage::kPackagePlain) {
        tell(kFixedFramesMessage);
        return true;
    }
    if (m_target->isLocked()) {
        tell(kLockedMessage);
        return true;
    }
    return false;
}

int AVXImageEditTool::offeredFrameIndex() const
{
    const int current = m_target->getCurrentFrame();
    return current == m_target->getNumberOfFrames() - 1 ? current - 1 : current;
}

bool AVXImageEditTool::askPlacement(AFramePlacementDlg& dlg, int separators, int& result)
{
    result = 0;
    if (!m_target || refuseFrameEdit())
        return false;
    dlg.m_placement =
        m_target->isApplyToAll() ? AFramePlacementDlg::kBetweenAllFrames : AFramePlacementDlg::kAfterFrame;
    dlg.m_frameIndex = offeredFrameIndex();
    dlg.m_numberOfFrames = m_target->getNumberOfFrames() - 1;
    const INT_PTR answer = dlg.DoModal();
    result = 1;
    if (answer == AFramePlacementDlg::kRemoveAll)
        removeMarkedFrames(separators);
    return answer == IDOK;
}

int AVXImageEditTool::insertSeparatorFrames()
{
    AInsertFramesDlg& dlg = m_insertFramesDlg;
    if (int result = 0; !askPlacement(dlg, 1, result))
        return result;
    AVXImage* image = m_target;
    const int n = image->getNumberOfFrames();

    const bool between = dlg.m_placement == AInsertFramesDlg::kBetweenAllFrames;
    int groups = 1, start = dlg.m_frameIndex;
    if (between) {
        groups = n - 1;
        start = 0;
    } else if (n < 2) {
        return 1;  // no frame to insert after was on offer
    } else if (start < 0 || start > n - 2) {
        tell(kNoFrameChosenMessage);
        return 0;
    }
    // Counts below zero insert nothing.
    const int repeats = between ? std::max(dlg.m_framesPerGroup - 1, 0) : 0;
    const int separators = std::max(dlg.m_separatorsPerGroup, 0);
    // Between all frames, every frame gets its repetitions and separators, the last included.
    const long long planned = between ? (long long)n * (repeats + separators) : separators;
    if (planned > HTOBitmap::kMaxSide) {
        tell(kNotEnoughMemoryMessage);
        return 0;
    }

    if (!preChangeObject(0, nullptr))
        return 0;
    if (groups >= 0) {
        FrameInserter inserter(*this, *image, int(planned));
        int p = start;
        for (int k = 0; k <= groups; ++k) {
            const ABitmap* src = image->getFrame(p);
            if (!src)
                break;
            for (int r = 0; r < repeats; ++r) {
                ++p;
                if (!inserter.insert(newMarkedCopy(*src, kFrameSeparator), p))
                    return 0;
            }
            // After one frame the walk ends once the separators follow it.
            if (!between && k == groups)
                break;
            for (int s = 0; s < separators; ++s) {
                ++p;
                if (!inserter.insert(newSeparator(*src, dlg.m_red, dlg.m_green, dlg.m_blue), p))
                    return 0;
            }
            ++p;  // the next frame that was there before
        }
    }
    postChangeObject(AString::loadString(vxres::kInsertFramesTo), 0, 1);
    return 1;
}

int AVXImageEditTool::insertBlendedFrames()
{
    ABlendOptionsDlg& dlg = m_blendOptionsDlg;
    if (int result = 0; !askPlacement(dlg, 0, result))
        return result;
    AVXImage* image = m_target;
    const int n = image->getNumberOfFrames();

    // Blending needs two frames; fewer blended frames than one is nothing to do.
    const int count = dlg.m_framesToInsert;
    if (n < 2 || count < 1)
        return 1;
    const bool between = dlg.m_placement == ABlendOptionsDlg::kBetweenAllFrames;
    const int groups = between ? n - 1 : 1;
    const int start = between ? 0 : dlg.m_frameIndex;
    if (start < 0 || start > n - 2) {
        tell(kNoFrameChosenMessage);
        return 0;
    }
    if ((long long)count * groups > HTOBitmap::kMaxSide) {
        tell(kNotEnoughMemoryMessage);
        return 0;
    }
    // Every pair is checked before anything changes.
    for (int a = start; a < start + groups; ++a) {
        const ABitmap* A = image->getFrame(a);
        const ABitmap* B = image->getFrame(a + 1);
        const ABitmap* maskA = maskOf(A);
        const ABitmap* maskB = maskOf(B);
        if (!sameLayout(A, B) || (maskA && maskB && !sameLayout(maskA, maskB))) {
            tell(kDifferentSizesMessage);
            return 0;
        }
    }

    if (!preChangeObject(0, nullptr))
        return 0;
    FrameInserter inserter(*this, *image, count * groups);
    int a = start;
    for (int g = 0; g < groups; ++g) {
        const ABitmap* A = image->getFrame(a);
        for (int j = 1; j <= count; ++j) {
            // B moves one place on with every frame put before it.
            const ABitmap* B = image->getFrame(a + j);
            const double t = double(j) / double(count + 1);
            if (!inserter.insert(blendFrames(*A, *B, t), a + j))
                return 0;
        }
        a += count + 1;
    }
    postChangeObject(AString::loadString(vxres::kInsertFramesTo), 0, 1);
    return 1;
}

int AVXImageEditTool::removeMarkedFrames(int separators)
{
    AVXImage* image = m_target;
    if (!image)
        return 0;
    if (refuseFrameEdit())
        return 0;
    const int mark = separators ? kFrameSeparator : kFrameBlended;
    if (!preChangeObject(0, nullptr))
        return 0;
    bool keptLast = false;
    for (int i = image->getNumberOfFrames() - 1; i >= 0; --i) {
        if (getFrameMark(image->getFrame(i)) != mark)
            continue;
        if (image->getNumberOfFrames() <= 1) {
            keptLast = true;
            break;
        }
        image->onDeleteFrame(i);
    }
    postChangeObject(AString::loadString(vxres::kRemoveFramesFrom), 0, 1);
    if (keptLast)
        tell(kLastFrameMessage);
    return 1;
}

int AVXImageEditTool::addVectors()
{
    AVXImage* image = m_target;
    ADatabase* db = image ? image->getDatabase() : nullptr;
    if (!db)
        return 0;
    const AFRect box = image->getBoundingBox();
    AObList objects;
    db->getAllVisibleObjects(objects, &box, 1);
    // Only what lies above the image (after it in the drawing order) is burnt in.
    const int at = objects.Find(image);
    for (int i = 0; i <= at; ++i)
        objects.RemoveHead();
    if (at < 0)
        objects.RemoveAll();
    if (objects.IsEmpty())
        return 1;

    if (!preChangeObject(0, nullptr))
        return 0;
    if (!image->onAddVectors(objects)) {
        abortChangeObject();
        return 0;
    }
    postChangeObject(AString::loadString(vxres::kAddVectorsTo), 0, 1);

    // The objects are part of the frames now.
    if (!preChangeObject(0, nullptr))
        return 1;
    db->removeObjects(objects, 1);
    postChangeObject(nullptr, 0, 0);
    return 1;
}
