// The 3D image's identity, members and small operations, and the faces of the work its
// collaborators do: each turns the collaborator's Status into the module's 1/0 and last-error
// text. Drawing and transforms live in AVXImageDraw.cpp, frame editing in AVXImageFrameEdit.cpp,
// raster operations in AVXImageBitmapOps.cpp.
#include "image/AVXImage.h"

#include "base/ModuleResult.h"
#include "image/AUROP_SetProductionParamsOp.h"
#include "image/AVXImageArchive.h"
#include "image/AVXImageFrames.h"
#include "image/AVXImageInterlace.h"
#include "image/AVXImagePackage.h"
#include "image/AVXProductionParams.h"

#include "base/VxClassNames.h"

#include "package/AViewsPackageWrapper.h"
#include "base/VxStringIds.h"

#include "host/core/AArchive.h"
#include "host/core/AStringArray.h"

#include "doz/base/ProductionParams.h"
#include "doz/print/ProductionJob.h"

#include <new>

const AString AVXImage::m_ClassName(vxnames::kImage);

namespace {

// Both object classes of the module store with this version.
constexpr int kObjectClassVersion = 70;

// How far the box used for output reaches past the image, in inches.
constexpr double kFinalBoxMargin = 0.25;

// A made frame handed to a caller that takes a pointer, or null with the reason kept.
ABitmap* frameOrNull(gxv::Expected<std::unique_ptr<ABitmap>> made, std::string& lastError)
{
    if (!made) {
        lastError = made.reason();
        return nullptr;
    }
    return made->release();
}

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

int AVXImage::answer(const gxv::Status& status)
{
    return moduleResultOf(status, m_lastError);
}

int AVXImage::answerClearing(const gxv::Status& status)
{
    if (status)
        m_lastError.clear();
    return answer(status);
}

int AVXImage::createOwnRaster(int width, int height, double dpi)
{
    return createBitmap(width, height, dpi, dpi, 24, 1, BI_COLOR, 0, nullptr);
}

// --- The package ----------------------------------------------------------------------------

int AVXImage::create(const AObList& bitmaps, AProgressReporter* progress)
{
    return answer(AVXImagePackage(*this).create(bitmaps, progress));
}

int AVXImage::load(AFilePath path, AProgressReporter* progress, int base, int span)
{
    return answerClearing(AVXImagePackage(*this).load(path, progress, base, span));
}

int AVXImage::load(AViewsPackageWrapper* wrapper, AProgressReporter* progress, int base, int span)
{
    std::unique_ptr<AViewsPackageWrapper> owned(wrapper);
    return answerClearing(AVXImagePackage(*this).load(std::move(owned), progress, base, span));
}

int AVXImage::storeImages(AViewsPackageWrapper* wrapper, AProgressReporter* progress)
{
    return answer(AVXImagePackage(*this).store(wrapper, progress));
}

int AVXImage::save(AProgressReporter* progress)
{
    return answer(AVXImagePackage(*this).save(progress));
}

int AVXImage::saveAs(AFilePath path, AProgressReporter* progress)
{
    return answer(AVXImagePackage(*this).saveAs(path, progress));
}

int AVXImage::saveCopyAs(AFilePath path, AProgressReporter* progress)
{
    return answer(AVXImagePackage(*this).saveCopyAs(path, progress));
}

int AVXImage::saveAsVXP(AFilePath& target, AProgressReporter* progress)
{
    return answer(AVXImagePackage(*this).saveAsVXP(target, progress));
}

int AVXImage::deepCopy(const ARoot& source)
{
    auto* other = dynamic_cast<const AVXImage*>(&source);
    if (!other || other == this)
        return 0;
    if (!ABitmap::deepCopy(source))
        return 0;
    destroy();
    if (!other->isLoaded())
        return 1;
    return answer(AVXImagePackage(*this).copyFrom(*other));
}

int AVXImage::arcaSerialize(AArchive& ar)
{
    ar.TagStart();
    const int result = AVXImageArchive(*this).exchange(ar);
    if (result < 0)
        return 0;
    ar.Tag(0);
    if (!AFigure::arcaSerialize(ar))
        return 0;
    ar.TagEnd();
    updateFramesMatrices();
    return result;
}

// --- Frames and views -----------------------------------------------------------------------

ABitmap* AVXImage::createFrameFromView(vx_doz::VxImage* view, double dpi, AProgressReporter* progress,
                                       int base, int span)
{
    if (!view)
        return nullptr;
    return frameOrNull(AVXImageFrames::fromView(*view, dpi, progress, base, span), m_lastError);
}

ABitmap* AVXImage::frameOfView(AViewsPackageWrapper& wrapper, int i, double dpi, AProgressReporter* progress,
                               int base, int span)
{
    std::unique_ptr<ABitmap> frame;
    if (!answer(AVXImagePackage(*this).frameOfView(wrapper, i, dpi, progress, base, span, frame)))
        return nullptr;
    return frame.release();
}

int AVXImage::writeFrameToView(const ABitmap* frame, vx_doz::VxImage* view)
{
    if (!frame || !view)
        return 0;
    return answer(AVXImageFrames::toView(*frame, *view));
}

ABitmap* AVXImage::createFrameOnDemand(const std::string& path, const std::string& name, bool masked,
                                       int width, int height, double dpi, bool& exhausted)
{
    return frameOrNull(AVXImageFrames::onDemand(path, name, masked, width, height, dpi, exhausted),
                       m_lastError);
}

void AVXImage::bindFrameToView(ABitmap* frame, const std::string& path, bool masked)
{
    if (frame)
        AVXImageFrames::bindToView(*frame, path, masked);
}

bool AVXImage::frameIsView(const ABitmap* frame, const std::string& path, bool masked)
{
    return AVXImageFrames::isView(frame, path, masked);
}

void AVXImage::trimFramePixels()
{
    AVXImageFrames::trimPixels(m_frames, m_currentFrame);
}

// --- Print settings and interlacing ---------------------------------------------------------

void AVXImage::getProductionParams(AVXProductionParams& out) const
{
    if (!m_wrapper)
        return;
    // This face has no room for a reason: a record the library could not fill keeps the
    // fields it had, and the next set or interlace reports what the library refuses.
    if (const vx_doz::ProductionParams* params = m_wrapper->getProductionParams())
        static_cast<void>(out.copyFrom(*params));
}

int AVXImage::setProductionParams(const AVXProductionParams& params)
{
    return answerClearing(AVXImageInterlace(*this).applySettings(params));
}

int AVXImage::onSetProductionParams(const AVXProductionParams& params)
{
    if (!m_wrapper || !m_wrapper->getProductionParams())
        return 0;
    const gxv::Expected<bool> differs = AVXImageInterlace(*this).differsFromStored(params);
    if (!differs)
        return answer(differs.status());
    if (!*differs)
        return 0;
    // Refused before the change is reported, so that no undo step stands for nothing.
    if (const gxv::Status usable = params.usable(); !usable)
        return answer(usable.prefixed("the print settings were not changed: "));

    AVXProductionParams current;
    getProductionParams(current);
    const bool recordUndo = hasObjectFlag(kObjRecordUndo);
    reportChange_DrawArea();
    AUndoRedoOp* op = recordUndo ? new AUROP_SetProductionParamsOp(this, current, params) : nullptr;
    // Taken even when the working copy could not be written; the next save writes them.
    static_cast<void>(setProductionParams(params));
    reportChange(op, 0);
    reportChange_DrawArea();
    return 1;
}

int AVXImage::isRotated() const
{
    if (!m_wrapper)
        return 0;
    const vx_doz::ProductionParams* params = m_wrapper->getProductionParams();
    return params && params->DoHorizontalFlip() ? 1 : 0;
}

int AVXImage::interlaceToTIFF(AFilePath path, double dpi, AProgressReporter* progress)
{
    gxv::Status done;
    try {
        done = AVXImageInterlace(*this).writeTIFF(path, dpi, progress);
    } catch (...) {
        done = gxv::Status::failure("interlacing failed: " + gxv::currentExceptionReason());
    }
    return answerClearing(done);
}

int AVXImage::prepareGetInterlaceImage()
{
    // A second prepare starts over rather than leaving the first job behind.
    doneGetInterlaceImage();
    const gxv::Status prepared = AVXImageInterlace(*this).prepareRows();
    if (!prepared)
        doneGetInterlaceImage();
    return answerClearing(prepared);
}

void AVXImage::readInterlaceData(const ARect& rect, void* buffer, int byteCount)
{
    AVXImageInterlace(*this).readRow(rect, buffer, byteCount);
}

void AVXImage::doneGetInterlaceImage()
{
    AVXImageInterlace(*this).endRows();
}
