// How a stack of frames passes for one bitmap: the current frame is what is drawn and what raster
// operations see, and every frame follows the image wherever it is moved.
#include "image/AVXImage.h"

#include "ui/VxStringIds.h"

#include "host/ADrawInfo.h"
#include "host/ATransparentBitmap.h"

namespace {

// Second bitmap of the object kind's shape image.
constexpr unsigned short kShapeImageSmall = 5389;

void takeMatrix(AFigure& figure, const AQuickMatrix& matrix)
{
    figure.setMatrix(matrix);
    figure.setObjectFlags(kObjOwnMatrix, 0);
}

}  // namespace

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

void AVXImage::getShapeImage(unsigned short& large, unsigned short& small) const
{
    large = static_cast<unsigned short>(vxres::kIconViewPackage);
    small = kShapeImageSmall;
}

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

int AVXImage::move(double dx, double dy)
{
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
