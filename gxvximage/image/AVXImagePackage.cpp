// Where a 3D image's package comes from and how it goes back to disk: made from bitmaps, loaded
// from a .vxv file, copied from another image; frames stored into the working copy; the working
// copy saved in place, under a new name or as a copy.
//
// A load or copy that fails leaves the image as it was; only a package that has been read
// completely replaces the one the image holds.
#include "image/AVXImage.h"

#include "package/AFolderOps.h"
#include "package/AOutputGuard.h"
#include "package/AViewsPackageWrapper.h"
#include "base/VxStringIds.h"

#include "host/progress/AProgressReporter.h"
#include "host/model/ATransparentBitmap.h"

#include "pxrl/HTOBitmap.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// The resolution that makes the package print at its production width.
double printDpi(int width, AViewsPackageWrapper& wrapper)
{
    const vx_doz::ProductionParams* params = wrapper.getProductionParams();
    if (!params || !(params->GetWidthInches() > 0.0f))
        return 0.0;
    return double(unsigned(width)) / params->GetWidthInches();
}

bool isUsableDpi(double dpi)
{
    return std::isfinite(dpi) && dpi > 0.0;
}

// A bitmap that can become a frame: pixels of the given size, and for a masked package a
// transparent bitmap whose mask (if any) matches.
bool fitsAsFrame(const ARoot* entry, int width, int height, bool masked)
{
    // Whether it has pixels, without reading them: a frame may read them only when written.
    auto* bitmap = dynamic_cast<const ABitmap*>(entry);
    if (!bitmap || !bitmap->hasRaster())
        return false;
    if (bitmap->getWidth() != width || bitmap->getHeight() != height)
        return false;
    if (!masked)
        return true;
    auto* transparent = dynamic_cast<const ATransparentBitmap*>(bitmap);
    if (!transparent)
        return false;
    const ABitmap* mask = transparent->getMaskBitmap();
    return !mask || (mask->getWidth() == width && mask->getHeight() == height);
}

std::string sizeText(int width, int height)
{
    return std::to_string(width) + " x " + std::to_string(height) + " pixels";
}

}  // namespace

int AVXImage::fail(std::string text)
{
    m_lastError = std::move(text);
    return 0;
}

int AVXImage::createOwnRaster(int width, int height, double dpi)
{
    return createBitmap(width, height, dpi, dpi, 24, 1, BI_COLOR, 0, nullptr);
}

bool AVXImage::framesFitPackage(int format) const
{
    const ABitmap* first = getFrame(0);
    if (!first)
        return true;
    const bool masked = format == vx_doz::kFormatRGBMask;
    for (ARoot* frame : m_frames)
        if (!fitsAsFrame(frame, first->getWidth(), first->getHeight(), masked))
            return false;
    return true;
}

std::string AVXImage::startPackage(int width, int height, bool masked)
{
    destroy();
    m_wrapper = new AViewsPackageWrapper();
    if (m_wrapper->createPackage(masked ? vx_doz::kFormatRGBMask : vx_doz::kFormatRGB) != 0)
        return m_wrapper->getLastErrorText();
    m_packageType = m_wrapper->getPackageType();
    setObjectCaps(kCapEditPixels, 1);

    const float widthInches = m_wrapper->getProductionParams()->GetWidthInches();
    const double dpi = double(float(width) / widthInches);
    if (!isUsableDpi(dpi))
        return "the package's print width gives no usable resolution";
    if (!createOwnRaster(width, height, dpi))
        return "no memory for an image of " + sizeText(width, height);
    if (m_wrapper->setSize(width, height) != 0)
        return m_wrapper->getPackage()->GetLastErrorText();
    return {};
}

int AVXImage::create(const AObList& bitmaps, AProgressReporter* progress)
{
    // The bitmaps are the image's from here on, whatever the outcome: a caller never has to
    // tell which failure left them with whom.
    auto refuse = [&bitmaps, this](std::string why) {
        for (ARoot* entry : bitmaps)
            delete entry;
        return fail(std::move(why));
    };
    // Everything that would make the package unusable is refused before the image changes.
    auto* first = dynamic_cast<const ABitmap*>(bitmaps.GetHead());
    if (!first)
        return refuse("there are no bitmaps to make the views of");
    const int width = first->getWidth();
    const int height = first->getHeight();
    const bool masked = dynamic_cast<const ATransparentBitmap*>(first) != nullptr;
    if (width <= 0 || height <= 0)
        return refuse("the first bitmap has no pixels");
    for (ARoot* entry : bitmaps)
        if (!fitsAsFrame(entry, width, height, masked))
            return refuse("every bitmap must be " + sizeText(width, height) +
                          (masked ? " and transparent, as the first one is" : ", as the first one is"));

    std::string why = startPackage(width, height, masked);
    if (!why.empty()) {
        destroy();
        return refuse(why);
    }

    for (ARoot* entry : bitmaps) {
        int index = 0;
        if (!m_wrapper->createImage(&index)) {
            why = m_wrapper->getPackage()->GetLastErrorText();
            // refuse deletes every bitmap, so none may go with the frames as well.
            m_frames.RemoveAll();
            destroy();
            return refuse(why);
        }
        m_frames.AddTail(entry);
    }

    m_loaded = 1;
    setCurrentFrame(0);
    m_applyToAll = 0;
    // Every frame goes to the new views, whatever the image held before.
    m_modified = 1;
    if (!storeImages(m_wrapper, progress)) {
        why = m_lastError;
        destroy();  // the frames, that is the bitmaps, with it
        return fail(why);
    }
    // The bitmaps are frames now: they print at the image's size and sit where it sits.
    updateFramesResolution();
    updateFramesMatrices();
    return 1;
}

int AVXImage::load(AFilePath path, AProgressReporter* progress, int base, int span)
{
    auto wrapper = std::make_unique<AViewsPackageWrapper>();
    if (wrapper->loadPackage(path.str(), progress, base, span / 10) != 0)
        return fail(wrapper->getLastErrorText());
    return load(wrapper.release(), progress, base + span / 10, span * 9 / 10);
}

int AVXImage::load(AViewsPackageWrapper* wrapper, AProgressReporter* progress, int base, int span)
{
    std::unique_ptr<AViewsPackageWrapper> owned(wrapper);
    if (!owned)
        return fail("there is no views package to load");
    m_lastError.clear();
    if (progress)
        progress->setPrefix(vxres::kLoadingViewPackage);

    const std::string where = owned->getDocumentPath();
    const int width = owned->getImageWidth();
    const int height = owned->getImageHeight();
    const double dpi = printDpi(width, *owned);
    if (!isUsableDpi(dpi))
        return fail(where + ": the print width gives no usable resolution");
    if (HTOBitmap::checkSize(width, height, BI_COLOR, 24) != HTO_OK)
        return fail(where + ": views of " + sizeText(width, height) + " are too large to edit");

    const int n = owned->getNumberOfViews();
    if (progress) {
        if (progress->checkCancel())
            return fail("cancelled");
        progress->setProgress(nullptr, base);
    }

    // Frames read their pixels from the views when first needed: opening costs a file a view,
    // whatever the views' size. A program out of file descriptors reads them at once instead.
    std::vector<std::unique_ptr<ABitmap>> frames;
    for (int i = 0; i < n; ++i) {
        const int from = int(unsigned(base) + unsigned(i) * unsigned(span) / unsigned(n));
        const int to = int(unsigned(base) + unsigned(i + 1) * unsigned(span) / unsigned(n));
        std::unique_ptr<ABitmap> frame(frameOfView(*owned, i, dpi, progress, from, to - from));
        if (!frame)
            return fail(where + ": " + m_lastError);
        frames.push_back(std::move(frame));
        if (progress) {
            if (progress->checkCancel())
                return fail("cancelled");
            progress->setProgress(nullptr, to);
        }
    }

    // Only now does the image let go of what it held.
    if (!createOwnRaster(width, height, dpi))
        return fail(where + ": no memory for an image of " + sizeText(width, height));
    adoptPackage(owned.release(), frames);
    m_lastError.clear();
    return 1;
}

ABitmap* AVXImage::frameOfView(AViewsPackageWrapper& wrapper, int i, double dpi, AProgressReporter* progress,
                               int base, int span)
{
    vx_doz::ViewsPackage& package = *wrapper.getPackage();
    vx_doz::VxImage* view = wrapper.getImage(i);
    if (!view) {
        m_lastError = package.GetLastErrorText();
        return nullptr;
    }
    // Every frame must have the package's size: a view of another size would make frames
    // that no longer line up and cannot be written back.
    const int width = wrapper.getImageWidth();
    const int height = wrapper.getImageHeight();
    std::unique_ptr<ABitmap> frame;
    m_lastError.clear();
    if (view->GetImageWidth() == width && view->GetImageHeight() == height) {
        const bool masked = package.GetImageFormat() == vx_doz::kFormatRGBMask;
        const std::string path = AFolderOps::join(package.GetPackagePath(), package.GetImageFileName(i));
        const std::string name =
            wrapper.getDocumentPath().empty()
                ? path
                : AFolderOps::join(wrapper.getLoadedFolder(), wrapper.getImageFileName(i));
        bool exhausted = false;
        frame.reset(createFrameOnDemand(path, name, masked, width, height, dpi, exhausted));
        if (!frame && exhausted) {
            m_lastError.clear();
            frame.reset(createFrameFromView(view, dpi, progress, base, span));
        }
    }
    view->Close();
    if (!frame)
        m_lastError = "view " + std::to_string(i + 1) + " cannot be read" +
                      (m_lastError.empty() ? std::string() : ": " + m_lastError);
    return frame.release();
}

void AVXImage::adoptPackage(AViewsPackageWrapper* wrapper, std::vector<std::unique_ptr<ABitmap>>& frames)
{
    destroy();
    m_wrapper = wrapper;
    for (auto& frame : frames)
        m_frames.AddTail(frame.release());
    frames.clear();

    m_packageType = m_wrapper->getPackageType();
    // A package with depth keeps its pixels as the composition made them.
    setObjectCaps(kCapEditPixels, m_packageType == kPackageWithDepth ? 0 : 1);
    m_filePath = AFilePath(m_wrapper->getDocumentPath());
    makeName(m_filePath);
    m_loaded = 1;
    m_modified = 0;
    m_packageUnsaved = 0;
    setCurrentFrame(0);
    m_applyToAll = 0;
    updateFramesMatrices();
}

int AVXImage::storeImages(AViewsPackageWrapper* wrapper, AProgressReporter* progress)
{
    if (!m_modified)
        return 1;
    if (!wrapper || !wrapper->getPackage())
        return fail("there is no views package to store the frames in");
    const int format = wrapper->getPackage()->GetImageFormat();
    // Every frame is checked before the first view is touched, so a frame that cannot be
    // written never leaves the working copy half rewritten.
    if (!framesFitPackage(format))
        return fail("the frames differ in size or kind, so they cannot be views of one package");
    if (!fitPackageToFrames(*wrapper))
        return 0;

    const int n = m_frames.GetCount();
    const bool masked = format == vx_doz::kFormatRGBMask;
    for (int i = 0; i < n; ++i) {
        if (!storeFrame(*wrapper, i, masked))
            return 0;
        if (progress) {
            if (progress->checkCancel())
                return fail("cancelled");
            progress->setProgress(nullptr, (i + 1) * 100 / n);
        }
    }

    m_modified = 0;
    m_packageUnsaved = 1;
    trimFramePixels();
    return 1;
}

bool AVXImage::fitPackageToFrames(AViewsPackageWrapper& wrapper)
{
    // The frames' size is the package's size; it differs from the image's own raster only
    // after every frame has been resized, and then the image follows them.
    int width = getWidth();
    int height = getHeight();
    if (const ABitmap* first = getFrame(0)) {
        if (first->getWidth() != width || first->getHeight() != height) {
            if (!createBitmap(first->getWidth(), first->getHeight(), first->getXDPI(), first->getYDPI(), 24,
                              1, BI_COLOR, 0, nullptr))
                return fail("no memory for an image of " + sizeText(first->getWidth(), first->getHeight()));
            width = getWidth();
            height = getHeight();
        }
    }
    if (wrapper.getImageWidth() != width || wrapper.getImageHeight() != height)
        if (wrapper.resizePackage(width, height) != 0)
            return fail(wrapper.getLastErrorText());

    const int n = m_frames.GetCount();
    int views = wrapper.getNumberOfViews();
    if (n == views)
        return true;
    if (wrapper.getPackageType() != vx_doz::kPackagePlain)
        return fail("a package with depth keeps its " + std::to_string(views) + " views; the image has " +
                    std::to_string(n) + " frames");
    for (; views > n; --views)
        if (wrapper.deleteImage(views - 1) != 0)
            return fail(wrapper.getPackage()->GetLastErrorText());
    for (int index = 0; views < n; ++views)
        if (!wrapper.createImage(&index))
            return fail(wrapper.getPackage()->GetLastErrorText());
    return true;
}

bool AVXImage::storeFrame(AViewsPackageWrapper& wrapper, int i, bool masked)
{
    vx_doz::VxImage* view = wrapper.getImage(i);
    if (!view)
        return fail(wrapper.getPackage()->GetLastErrorText());
    auto* frame = static_cast<ABitmap*>(m_frames.GetAt(i));
    // Asked each time: a resize has replaced the package object.
    const vx_doz::ViewsPackage& current = *wrapper.getPackage();
    const std::string path = AFolderOps::join(current.GetPackagePath(), current.GetImageFileName(i));
    // A frame that is still its own view's file is there already.
    if (view->HasPixels() && frameIsView(frame, path, masked))
        return true;
    const bool wasLoaded = frame->arePixelsLoaded();
    m_lastError.clear();
    const int written = writeFrameToView(frame, view);
    // A view is replaced only when Close finds it complete; otherwise it keeps its old
    // pixels.
    const bool closed = view->Close() == vx_doz::kVxOk;
    if (!written || !closed) {
        const std::string why = !written ? m_lastError : view->GetLastErrorText();
        return fail("frame " + std::to_string(i + 1) + " cannot be written into the package" +
                    (why.empty() ? std::string() : ": " + why));
    }
    // The view now holds the frame's pixels, which can be read back from it; a frame read
    // only to be written goes back to reading them on demand at once.
    bindFrameToView(frame, path, masked);
    if (!wasLoaded) {
        frame->dropPixels();
        if (auto* transparent = dynamic_cast<ATransparentBitmap*>(frame))
            if (ABitmap* mask = transparent->getMaskBitmap())
                mask->dropPixels();
    }
    return true;
}

int AVXImage::save(AProgressReporter* progress)
{
    if (!isLoaded())
        return fail("there is no views package to save");
    if (!m_modified && !m_packageUnsaved)
        return 1;
    std::unique_ptr<AProgressReporter> own;
    if (!progress) {
        own = std::make_unique<AProgressReporter>(1, 1, vxres::kExporting);
        progress = own.get();
    }
    if (!storeImages(m_wrapper, progress))
        return 0;
    if (m_wrapper->savePackage() != 0)
        return fail(m_wrapper->getLastErrorText());
    m_packageUnsaved = 0;
    return 1;
}

int AVXImage::saveAs(AFilePath path, AProgressReporter* progress)
{
    if (path == m_filePath)
        return save(progress);
    if (!isLoaded())
        return fail("there is no views package to save");
    if (!storeImages(m_wrapper, progress))
        return 0;
    if (m_wrapper->savePackageAs(path.str()) != 0)
        return fail(m_wrapper->getLastErrorText());
    m_filePath = path;
    makeName(m_filePath);
    m_packageUnsaved = 0;
    return 1;
}

int AVXImage::saveCopyAs(AFilePath path, AProgressReporter* progress)
{
    if (!isLoaded())
        return fail("there is no views package to save");
    if (!storeImages(m_wrapper, progress))
        return 0;
    if (m_wrapper->savePackageCopyAs(path.str()) != 0)
        return fail(m_wrapper->getLastErrorText());
    return 1;
}

int AVXImage::saveAsVXP(AFilePath& target, AProgressReporter* progress)
{
    if (!isLoaded())
        return fail("there is no views package to write a job file of");
    const std::string refused = AOutputGuard::refuseFile(target.GetFullPath().getNativePath(), {});
    if (!refused.empty())
        return fail("the job file was not written: " + refused);
    // The job is gathered from the package in the document's folder, under its own file names,
    // so that package must first hold what the image shows. It is saved only when it differs,
    // so an unchanged package is only read (it may be read-only, or open in another program).
    if (m_modified || m_packageUnsaved) {
        if (!storeImages(m_wrapper, progress))
            return 0;
        if (m_wrapper->savePackage() != 0)
            return fail(m_wrapper->getLastErrorText());
        m_packageUnsaved = 0;
    }
    // The document's package now holds what the working copy holds.
    if (!m_wrapper->createJobFile(target, true))
        return fail(m_wrapper->getLastErrorText());
    return 1;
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

    auto wrapper = std::make_unique<AViewsPackageWrapper>();
    if (wrapper->copyFrom(*other->m_wrapper) != 0)
        return fail(wrapper->getLastErrorText());
    // The copy prints like the original, even with settings not yet saved to disk.
    if (vx_doz::ProductionParams* params = wrapper->getProductionParams())
        if (const vx_doz::ProductionParams* from = other->m_wrapper->getProductionParams())
            *params = *from;

    std::vector<std::unique_ptr<ABitmap>> frames;
    for (ARoot* entry : other->m_frames) {
        std::unique_ptr<ABitmap> copy(static_cast<const ABitmap*>(entry)->deepDuplicate());
        if (!copy)
            return 0;
        frames.push_back(std::move(copy));
    }

    m_wrapper = wrapper.release();
    m_packageType = other->m_packageType;
    m_packageUnsaved = other->m_packageUnsaved;
    m_filePath = other->m_filePath;
    m_loaded = other->m_loaded;
    for (auto& frame : frames)
        m_frames.AddTail(frame.release());
    m_modified = other->m_modified;
    setCurrentFrame(other->m_currentFrameIndex);
    m_applyToAll = other->m_applyToAll;
    m_depth = other->m_depth;
    setName(other->getName());
    return 1;
}
