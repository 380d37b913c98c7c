// The 3D image's identity, members and small operations. Loading and saving live in
// AVXImagePackage.cpp, the row converters in AVXImageFrames.cpp, drawing and transforms in
// AVXImageDraw.cpp.
#include "image/AVXImage.h"

#include "base/VxClassNames.h"

#include "package/AViewsPackageWrapper.h"
#include "base/VxStringIds.h"

#include "host/core/AStringArray.h"

#include "doz/print/ProductionJob.h"

#include <new>

const AString AVXImage::m_ClassName(vxnames::kImage);

namespace {

// Both object classes of the module store with this version.
constexpr int kObjectClassVersion = 70;

// How far the box used for output reaches past the image, in inches.
constexpr double kFinalBoxMargin = 0.25;

}  // namespace

AVXImage::AVXImage()
{
    // Nothing of a package can be rotated, skewed, turned into a path or retouched until a
    // package is there; loading gives back what its type allows.
    setObjectCaps(kCapConvertToPath, 0);
    setObjectCaps(kCapSkew, 0);
    setObjectCaps(kCapEditPixels, 0);
    setObjectCaps(kCapRotate, 0);
}

AVXImage::~AVXImage()
{
    destroy();
}

ARoot* AVXImage::stcreateInstance()
{
    return new (std::nothrow) AVXImage();
}

unsigned AVXImage::stgetDisplayNameID()
{
    return vxres::kViewPackage;
}

unsigned AVXImage::stgetDisplayIconID()
{
    return vxres::kIconViewPackage;
}

int AVXImage::getVersion() const
{
    return kObjectClassVersion;
}

void AVXImage::deleteFrames()
{
    while (ARoot* frame = m_frames.RemoveTail())
        delete frame;
}

void AVXImage::destroy()
{
    deleteFrames();
    delete m_wrapper;
    m_wrapper = nullptr;
    m_loaded = 0;
    m_currentFrame = nullptr;
    m_packageType = kPackageNone;
}

void AVXImage::setCurrentFrame(int index)
{
    if (index < 0 || index >= m_frames.GetCount())
        return;
    ABitmap* shown = m_currentFrame;
    m_currentFrameIndex = index;
    m_currentFrame = static_cast<ABitmap*>(m_frames.GetAt(index));
    // The frame shown before is now one the budget may give back, as one that was stored.
    if (m_currentFrame != shown)
        trimFramePixels();
}

const ABitmap* AVXImage::getFrame(int index) const
{
    return static_cast<const ABitmap*>(m_frames.GetAt(index));
}

double AVXImage::getNearDepth() const
{
    if (m_packageType == kPackageWithDepth && m_wrapper)
        return -m_wrapper->getNearDepth();
    return m_depth;
}

double AVXImage::getFarDepth() const
{
    if (m_packageType == kPackageWithDepth && m_wrapper)
        return -m_wrapper->getFarDepth();
    return m_depth;
}

AString AVXImage::getInfoString() const
{
    return AString::format("%s (%s)", AString::loadString(vxres::kViewPackage).c_str(), getName().c_str());
}

void AVXImage::makeName(AFilePath path)
{
    path.stripExtension();
    setName(path.getFileName());
}

AFilePath AVXImage::getVXVFolder() const
{
    return m_filePath.getFolder();
}

int AVXImage::getFileNames(AStringArray& names) const
{
    if (!isLoaded() || !m_wrapper || m_filePath.IsEmpty())
        return 0;
    names.Add(AString(m_wrapper->getVXVFileName()));
    for (int i = 0; i < m_wrapper->getNumberOfViews(); ++i)
        names.Add(AString(m_wrapper->getImageFileName(i)));
    return 1;
}

AFRect AVXImage::getFinalBoundingBox() const
{
    AFRect box = getBoundingBox();
    box.InflateRect(kFinalBoxMargin, kFinalBoxMargin);
    return box;
}
