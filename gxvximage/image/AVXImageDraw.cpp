// How a stack of frames passes for one bitmap: the current frame is what is drawn and what raster
// operations see, and every frame follows the image wherever it is moved.
#include "image/AVXImage.h"

#include "base/VxStringIds.h"

#include "host/model/ADocView.h"
#include "host/model/ADocument.h"
#include "host/model/ADrawInfo.h"
#include "host/model/AMask.h"
#include "host/model/APathShape.h"
#include "host/model/APen.h"
#include "host/model/AResult.h"
#include "host/model/ASolidBrush.h"
#include "host/model/ATransparentBitmap.h"

#include <memory>

namespace {

// Second bitmap of the object kind's shape image.
constexpr unsigned short kShapeImageSmall = 5389;

// Used for frames and their masks alike: each takes the image's matrix and has its kObjOwnMatrix
// flag cleared.
void takeMatrix(AFigure& figure, const AQuickMatrix& matrix)
{
    figure.setMatrix(matrix);
    figure.setObjectFlags(kObjOwnMatrix, 0);
}

}  // namespace

// A hidden image reports 1 without drawing anything. An unloaded image, or one with no current
// frame, reports 0. Output mode draws through ABitmap's own path; any other mode draws only the
// current frame.
int AVXImage::draw(ADevice* device, ADrawInfo* info)
{
    if (hasObjectFlag(kObjHidden))
        return 1;
    if (!isLoaded() || !m_currentFrame)
        return 0;
    if (info && info->getDrawMode() == ADrawInfo::kOutput)
        return ABitmap::draw(device, info);
    return m_currentFrame->draw(device, info);
}

// The two ids are the package view icon for large and kShapeImageSmall for small.
void AVXImage::getShapeImage(unsigned short& large, unsigned short& small) const
{
    large = static_cast<unsigned short>(vxres::kIconViewPackage);
    small = kShapeImageSmall;
}

// Builds a new result. It is an AMask whose first child is a bitmap copy and whose second is the
// image's outline path, stroked and filled with the image's pen and brush, or with black ones made
// here. Any earlier result is destroyed first, and the caller receives the AResult holding the
// mask.
AResult* AVXImage::getNewResult()
{
    std::unique_ptr<APathShape> path(convertToPath());
    auto mask = std::make_unique<AMask>();
    ADocument* doc = getDocument();
    // Without a document of its own, the active view's document gets the black colour. With
    // neither, a local black item is used and nothing is added to any document.
    if (!doc)
        if (ADocView* view = ADocView::GetActiveView())
            doc = view->GetDocument();

    // A bitmap has no pen or brush of its own: the outline gets black ones, kept in the
    // document's colour list like any other paint.
    const APen* pen = getPen();
    const ASolidBrush* brush = getBrush();
    std::unique_ptr<APen> madePen;
    std::unique_ptr<ASolidBrush> madeBrush;
    if (!pen || !brush) {
        const AColorItem black(ARGBColor{}, 0);
        const AColorItem* color = doc ? doc->addColor(ARGBColor{}, 0) : &black;
        if (!pen) {
            madePen = std::make_unique<APen>(*color, 0.0, 0, APen::kSquareCap, APen::kRoundJoin, 4.0);
            pen = madePen.get();
        }
        if (!brush) {
            madeBrush = std::make_unique<ASolidBrush>(ASolidBrushItem(color, 0));
            if (doc)
                doc->addBrush(madeBrush.get(), 0);
            brush = madeBrush.get();
        }
    }
    path->onChangePen(pen, nullptr);
    path->onChangeBrush(brush, nullptr);

    destroyResult();
    // The copy is of the first frame, not the current one. When there are no frames, the image
    // itself is copied.
    const AObject& source = m_frames.IsEmpty() ? static_cast<const AObject&>(*this)
                                               : *static_cast<const ABitmap*>(m_frames.GetHead());
    ABitmap* child = dynamic_cast<ABitmap*>(source.duplicate());
    // The bitmap goes in first, the clipping path after it.
    mask->onInsertChild(child, nullptr, 0, 1);
    mask->onInsertChild(path.release(), nullptr, 0, 1);

    auto* result = new AResult(this, 1);
    mask->setResultParent(result);
    result->AddTail(mask.release());
    return result;
}

// Every frame, and the mask of each transparent frame, takes the image's matrix, so whichever
// frame becomes current draws where the image is.
void AVXImage::updateFramesMatrices()
{
    const AQuickMatrix& matrix = getMatrix();
    for (ARoot* entry : m_frames) {
        auto* frame = static_cast<ABitmap*>(entry);
        takeMatrix(*frame, matrix);
        if (auto* transparent = dynamic_cast<ATransparentBitmap*>(frame))
            if (ABitmap* mask = transparent->getMaskBitmap())
                takeMatrix(*mask, matrix);
    }
}

// Walks the frames the same way for resolution, giving every frame and mask the image's X and Y
// DPI.
void AVXImage::updateFramesResolution()
{
    for (ARoot* entry : m_frames) {
        auto* frame = static_cast<ABitmap*>(entry);
        frame->onSetDPI(getXDPI(), getYDPI());
        if (auto* transparent = dynamic_cast<ATransparentBitmap*>(frame))
            if (ABitmap* mask = transparent->getMaskBitmap())
                mask->onSetDPI(getXDPI(), getYDPI());
    }
}

int AVXImage::move(double dx, double dy)
{
    // The base call changes only the image's own matrix, and the frames are resynced afterwards.
    // This method returns 1 whatever the base call returned; scale and applyMatrix follow the same
    // pattern.
    AFigure::move(dx, dy);
    updateFramesMatrices();
    return 1;
}

int AVXImage::scale(const AFPoint& origin, double sx, double sy)
{
    AFigure::scale(origin, sx, sy);
    updateFramesMatrices();
    return 1;
}

int AVXImage::applyMatrix(const AQuickMatrix& matrix)
{
    AFigure::applyMatrix(matrix);
    updateFramesMatrices();
    return 1;
}

HTOBitmap* AVXImage::getFinalHTOBmp() const
{
    if (!isLoaded() || !m_currentFrame)
        return nullptr;
    return m_currentFrame->getFinalHTOBmp();
}

// Only a transparent current frame that has a mask bitmap yields a mask raster; every other case
// gives nullptr.
const HTOBitmap* AVXImage::getDrawMask() const
{
    auto* transparent = dynamic_cast<const ATransparentBitmap*>(m_currentFrame);
    if (!isLoaded() || !transparent || !transparent->getMaskBitmap())
        return nullptr;
    return transparent->getMaskBitmap()->getFinalHTOBmp();
}

// Fills list with the bitmaps that raster operations act on. Without m_applyToAll that is just the
// current frame. With it, every frame is listed with the current one moved to the front: frames A,
// B, C with B current give B, A, C. When the image is unloaded or has no current frame, list is
// left untouched.
void AVXImage::getBmpList(AObList& list)
{
    if (!isLoaded() || !m_currentFrame)
        return;
    list.RemoveAll();
    if (!m_applyToAll) {
        list.AddTail(m_currentFrame);
        return;
    }
    list.AddTail(m_frames);
    list.Remove(m_currentFrame);
    list.AddHead(m_currentFrame);
}
