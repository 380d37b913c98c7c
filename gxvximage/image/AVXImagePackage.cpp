// How a 3D image's package is made, loaded, stored and saved; see AVXImagePackage.h.
#include "image/AVXImagePackage.h"

#include "image/AVXImage.h"
#include "image/AVXImageFrames.h"

#include "package/AFolderOps.h"
#include "package/AOutputGuard.h"
#include "package/AViewsPackageWrapper.h"
#include "base/VxStringIds.h"

#include "host/progress/AProgressReporter.h"
#include "host/model/ATransparentBitmap.h"

#include "pxrl/HTOBitmap.h"

#include "doz/store/VxImage.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// The resolution that makes the package print at its production width.
double printDpi(int width, AViewsPackageWrapper& wrapper)
{
    const vx_doz::ProductionParams* params = wrapper.getProductionParams();
    if (!params || !(params->GetWidthInches() > 0.0))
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

using gxv::Status;

bool AVXImagePackage::framesFitPackage(int format) const
{
    const ABitmap* first = m_image.getFrame(0);
    if (!first)
        return true;
    const bool masked = format == vx_doz::kFormatRGBMask;
    for (ARoot* frame : m_image.m_frames)
        if (!fitsAsFrame(frame, first->getWidth(), first->getHeight(), masked))
            return false;
    return true;
}

Status AVXImagePackage::startPackage(int width, int height, bool masked)
{
    m_image.destroy();
    m_image.m_wrapper = new AViewsPackageWrapper();
    AViewsPackageWrapper& wrapper = *m_image.m_wrapper;
    if (wrapper.createPackage(masked ? vx_doz::kFormatRGBMask : vx_doz::kFormatRGB) != 0)
        return Status::failure(wrapper.getLastErrorText());
    m_image.m_packageType = wrapper.getPackageType();
    m_image.setObjectCaps(kCapEditPixels, 1);

    const double dpi = width / wrapper.getProductionParams()->GetWidthInches();
    if (!isUsableDpi(dpi))
        return Status::failure("the package's print width gives no usable resolution");
    if (!m_image.createOwnRaster(width, height, dpi))
        return Status::failure("no memory for an image of " + sizeText(width, height));
    if (wrapper.setSize(width, height) != 0)
        return Status::failure(wrapper.getPackage()->GetLastErrorText());
    return {};
}

Status AVXImagePackage::create(const AObList& bitmaps, AProgressReporter* progress)
{
    // The bitmaps are the image's from here on, whatever the outcome: a caller never has to
    // tell which failure left them with whom.
    auto refuse = [&bitmaps](std::string why) {
        for (ARoot* entry : bitmaps)
            delete entry;
        return Status::failure(std::move(why));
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

    if (Status started = startPackage(width, height, masked); !started) {
        m_image.destroy();
        return refuse(started.reason());
    }
    for (ARoot* entry : bitmaps) {
        int index = 0;
        if (!m_image.m_wrapper->createImage(&index)) {
            const std::string why = m_image.m_wrapper->getPackage()->GetLastErrorText();
            // refuse deletes every bitmap, so none may go with the frames as well.
            m_image.m_frames.RemoveAll();
            m_image.destroy();
            return refuse(why);
        }
        m_image.m_frames.AddTail(entry);
    }

    m_image.m_loaded = 1;
    m_image.setCurrentFrame(0);
    m_image.m_applyToAll = 0;
    // Every frame goes to the new views, whatever the image held before.
    m_image.m_modified = 1;
    if (Status stored = store(m_image.m_wrapper, progress); !stored) {
        m_image.destroy();  // the frames, that is the bitmaps, with it
        return stored;
    }
    // The bitmaps are frames now: they print at the image's size and sit where it sits.
    m_image.updateFramesResolution();
    m_image.updateFramesMatrices();
    return {};
}

Status AVXImagePackage::load(const AFilePath& path, AProgressReporter* progress, int base, int span)
{
    auto wrapper = std::make_unique<AViewsPackageWrapper>();
    if (wrapper->loadPackage(path.str(), progress, base, span / 10) != 0)
        return Status::failure(wrapper->getLastErrorText());
    return load(std::move(wrapper), progress, base + span / 10, span * 9 / 10);
}

Status AVXImagePackage::load(std::unique_ptr<AViewsPackageWrapper> owned, AProgressReporter* progress,
                             int base, int span)
{
    if (!owned)
        return Status::failure("there is no views package to load");
    if (progress)
        progress->setPrefix(vxres::kLoadingViewPackage);

    const std::string where = owned->getDocumentPath();
    const int width = owned->getImageWidth();
    const int height = owned->getImageHeight();
    const double dpi = printDpi(width, *owned);
    if (!isUsableDpi(dpi))
        return Status::failure(where + ": the print width gives no usable resolution");
    if (HTOBitmap::checkSize(width, height, BI_COLOR, 24) != HTO_OK)
        return Status::failure(where + ": views of " + sizeText(width, height) + " are too large to edit");

    const int n = owned->getNumberOfViews();
    if (progress) {
        if (progress->checkCancel())
            return Status::cancelled();
        progress->setProgress(nullptr, base);
    }

    // Frames read their pixels from the views when first needed: opening costs a file a view,
    // whatever the views' size. A program out of file descriptors reads them at once instead.
    std::vector<std::unique_ptr<ABitmap>> frames;
    for (int i = 0; i < n; ++i) {
        const int from = int(unsigned(base) + unsigned(i) * unsigned(span) / unsigned(n));
        const int to = int(unsigned(base) + unsigned(i + 1) * unsigned(span) / unsigned(n));
        std::unique_ptr<ABitmap> frame;
        if (Status read = frameOfView(*owned, i, dpi, progress, from, to - from, frame); !read)
            return read.isCancelled() ? read : read.prefixed(where + ": ");
        frames.push_back(std::move(frame));
        if (progress) {
            if (progress->checkCancel())
                return Status::cancelled();
            progress->setProgress(nullptr, to);
        }
    }

    // Only now does the image let go of what it held.
    if (!m_image.createOwnRaster(width, height, dpi))
        return Status::failure(where + ": no memory for an image of " + sizeText(width, height));
    adopt(owned.release(), frames);
    return {};
}

Status AVXImagePackage::frameOfView(AViewsPackageWrapper& wrapper, int i, double dpi,
                                    AProgressReporter* progress, int base, int span,
                                    std::unique_ptr<ABitmap>& frame)
{
    vx_doz::ViewsPackage& package = *wrapper.getPackage();
    vx_doz::VxImage* view = wrapper.getImage(i);
    if (!view)
        return Status::failure(package.GetLastErrorText());
    // Every frame must have the package's size: a view of another size would make frames
    // that no longer line up and cannot be written back.
    const int width = wrapper.getImageWidth();
    const int height = wrapper.getImageHeight();
    Status read = Status::failure("");
    if (view->GetImageWidth() == width && view->GetImageHeight() == height) {
        const bool masked = package.GetImageFormat() == vx_doz::kFormatRGBMask;
        const std::string path = AFolderOps::join(package.GetPackagePath(), package.GetImageFileName(i));
        const std::string name =
            wrapper.getDocumentPath().empty()
                ? path
                : AFolderOps::join(wrapper.getLoadedFolder(), wrapper.getImageFileName(i));
        bool exhausted = false;
        auto made = AVXImageFrames::onDemand(path, name, masked, width, height, dpi, exhausted);
        if (!made && exhausted)
            made = AVXImageFrames::fromView(*view, dpi, progress, base, span);
        read = made ? Status() : made.status();
        if (made)
            frame = std::move(*made);
    }
    view->Close();
    if (read || read.isCancelled())
        return read;
    return Status::failure("view " + std::to_string(i + 1) + " cannot be read" +
                           (read.reason().empty() ? std::string() : ": " + read.reason()));
}

void AVXImagePackage::adopt(AViewsPackageWrapper* wrapper, std::vector<std::unique_ptr<ABitmap>>& frames)
{
    AVXImage& image = m_image;
    image.destroy();
    image.m_wrapper = wrapper;
    for (auto& frame : frames)
        image.m_frames.AddTail(frame.release());
    frames.clear();

    image.m_packageType = wrapper->getPackageType();
    // A package with depth keeps its pixels as the composition made them.
    image.setObjectCaps(kCapEditPixels, image.m_packageType == AVXImage::kPackageWithDepth ? 0 : 1);
    image.m_filePath = AFilePath(wrapper->getDocumentPath());
    image.makeName(image.m_filePath);
    image.m_loaded = 1;
    image.m_modified = 0;
    image.m_packageUnsaved = 0;
    image.setCurrentFrame(0);
    image.m_applyToAll = 0;
    image.updateFramesMatrices();
}

Status AVXImagePackage::store(AViewsPackageWrapper* wrapper, AProgressReporter* progress)
{
    if (!m_image.m_modified)
        return {};
    if (!wrapper || !wrapper->getPackage())
        return Status::failure("there is no views package to store the frames in");
    const int format = wrapper->getPackage()->GetImageFormat();
    // Every frame is checked before the first view is touched, so a frame that cannot be
    // written never leaves the working copy half rewritten.
    if (!framesFitPackage(format))
        return Status::failure("the frames differ in size or kind, so they cannot be views of one package");
    if (Status fitted = fitPackageToFrames(*wrapper); !fitted)
        return fitted;

    const int n = m_image.m_frames.GetCount();
    const bool masked = format == vx_doz::kFormatRGBMask;
    for (int i = 0; i < n; ++i) {
        if (Status stored = storeFrame(*wrapper, i, masked); !stored)
            return stored;
        if (progress) {
            if (progress->checkCancel())
                return Status::cancelled();
            progress->setProgress(nullptr, (i + 1) * 100 / n);
        }
    }

    m_image.m_modified = 0;
    m_image.m_packageUnsaved = 1;
    AVXImageFrames::trimPixels(m_image.m_frames, m_image.m_currentFrame);
    return {};
}

Status AVXImagePackage::fitPackageToFrames(AViewsPackageWrapper& wrapper)
{
    // The frames' size is the package's size; it differs from the image's own raster only
    // after every frame has been resized, and then the image follows them.
    int width = m_image.getWidth();
    int height = m_image.getHeight();
    if (const ABitmap* first = m_image.getFrame(0)) {
        if (first->getWidth() != width || first->getHeight() != height) {
            if (!m_image.createBitmap(first->getWidth(), first->getHeight(), first->getXDPI(),
                                      first->getYDPI(), 24, 1, BI_COLOR, 0, nullptr))
                return Status::failure("no memory for an image of " +
                                       sizeText(first->getWidth(), first->getHeight()));
            width = m_image.getWidth();
            height = m_image.getHeight();
        }
    }
    if (wrapper.getImageWidth() != width || wrapper.getImageHeight() != height)
        if (wrapper.resizePackage(width, height) != 0)
            return Status::failure(wrapper.getLastErrorText());

    const int n = m_image.m_frames.GetCount();
    int views = wrapper.getNumberOfViews();
    if (n == views)
        return {};
    if (wrapper.getPackageType() != vx_doz::kPackagePlain)
        return Status::failure("a package with depth keeps its " + std::to_string(views) +
                               " views; the image has " + std::to_string(n) + " frames");
    for (; views > n; --views)
        if (wrapper.deleteImage(views - 1) != 0)
            return Status::failure(wrapper.getPackage()->GetLastErrorText());
    for (int index = 0; views < n; ++views)
        if (!wrapper.createImage(&index))
            return Status::failure(wrapper.getPackage()->GetLastErrorText());
    return {};
}

Status AVXImagePackage::storeFrame(AViewsPackageWrapper& wrapper, int i, bool masked)
{
    vx_doz::VxImage* view = wrapper.getImage(i);
    if (!view)
        return Status::failure(wrapper.getPackage()->GetLastErrorText());
    auto* frame = static_cast<ABitmap*>(m_image.m_frames.GetAt(i));
    // Asked each time: a resize has replaced the package object.
    const vx_doz::ViewsPackage& current = *wrapper.getPackage();
    const std::string path = AFolderOps::join(current.GetPackagePath(), current.GetImageFileName(i));
    // A frame that is still its own view's file is there already.
    if (view->HasPixels() && AVXImageFrames::isView(frame, path, masked))
        return {};
    const bool wasLoaded = frame->arePixelsLoaded();
    Status written = AVXImageFrames::toView(*frame, *view);
    // A view is replaced only when Close finds it complete; otherwise it keeps its old
    // pixels.
    const bool closed = view->Close() == vx_doz::kVxOk;
    if (written && !closed)
        written = Status::failure(view->GetLastErrorText());
    if (!written)
        return Status::failure("frame " + std::to_string(i + 1) + " cannot be written into the package" +
                               (written.reason().empty() ? std::string() : ": " + written.reason()));
    // The view now holds the frame's pixels, which can be read back from it; a frame read
    // only to be written goes back to reading them on demand at once.
    AVXImageFrames::bindToView(*frame, path, masked);
    if (!wasLoaded) {
        frame->dropPixels();
        if (auto* transparent = dynamic_cast<ATransparentBitmap*>(frame))
            if (ABitmap* mask = transparent->getMaskBitmap())
                mask->dropPixels();
    }
    return {};
}

Status AVXImagePackage::storeAndSave(AProgressReporter* progress)
{
    if (Status stored = store(m_image.m_wrapper, progress); !stored)
        return stored;
    if (m_image.m_wrapper->savePackage() != 0)
        return Status::failure(m_image.m_wrapper->getLastErrorText());
    m_image.m_packageUnsaved = 0;
    return {};
}

Status AVXImagePackage::storeLoaded(AProgressReporter* progress)
{
    if (!m_image.isLoaded())
        return Status::failure("there is no views package to save");
    return store(m_image.m_wrapper, progress);
}

Status AVXImagePackage::save(AProgressReporter* progress)
{
    if (!m_image.isLoaded())
        return Status::failure("there is no views package to save");
    if (!m_image.isModified())
        return {};
    std::unique_ptr<AProgressReporter> own;
    if (!progress) {
        own = std::make_unique<AProgressReporter>(1, 1, vxres::kExporting);
        progress = own.get();
    }
    return storeAndSave(progress);
}

Status AVXImagePackage::saveAs(const AFilePath& path, AProgressReporter* progress)
{
    if (path == m_image.m_filePath)
        return save(progress);
    if (Status stored = storeLoaded(progress); !stored)
        return stored;
    if (m_image.m_wrapper->savePackageAs(path.str()) != 0)
        return Status::failure(m_image.m_wrapper->getLastErrorText());
    m_image.m_filePath = path;
    m_image.makeName(m_image.m_filePath);
    m_image.m_packageUnsaved = 0;
    return {};
}

Status AVXImagePackage::saveCopyAs(const AFilePath& path, AProgressReporter* progress)
{
    if (Status stored = storeLoaded(progress); !stored)
        return stored;
    if (m_image.m_wrapper->savePackageCopyAs(path.str()) != 0)
        return Status::failure(m_image.m_wrapper->getLastErrorText());
    return {};
}

Status AVXImagePackage::saveAsVXP(AFilePath& target, AProgressReporter* progress)
{
    if (!m_image.isLoaded())
        return Status::failure("there is no views package to write a job file of");
    const std::string refused = AOutputGuard::refuseFile(target.GetFullPath().getNativePath(), {});
    if (!refused.empty())
        return Status::failure("the job file was not written: " + refused);
    // The job is gathered from the package in the document's folder, under its own file names,
    // so that package must first hold what the image shows. It is saved only when it differs,
    // so an unchanged package is only read (it may be read-only, or open in another program).
    if (m_image.isModified())
        if (Status saved = storeAndSave(progress); !saved)
            return saved;
    // The document's package now holds what the working copy holds.
    if (!m_image.m_wrapper->createJobFile(target, true))
        return Status::failure(m_image.m_wrapper->getLastErrorText());
    return {};
}

Status AVXImagePackage::copyFrom(const AVXImage& other)
{
    auto wrapper = std::make_unique<AViewsPackageWrapper>();
    if (wrapper->copyFrom(*other.m_wrapper) != 0)
        return Status::failure(wrapper->getLastErrorText());
    // The copy prints like the original, even with settings not yet saved to disk.
    if (vx_doz::ProductionParams* params = wrapper->getProductionParams())
        if (const vx_doz::ProductionParams* from = other.m_wrapper->getProductionParams())
            *params = *from;

    std::vector<std::unique_ptr<ABitmap>> frames;
    for (ARoot* entry : other.m_frames) {
        std::unique_ptr<ABitmap> copy(static_cast<const ABitmap*>(entry)->deepDuplicate());
        if (!copy)
            return Status::failure("no memory for a copy of the frames");
        frames.push_back(std::move(copy));
    }

    AVXImage& image = m_image;
    image.m_wrapper = wrapper.release();
    image.m_packageType = other.m_packageType;
    image.m_packageUnsaved = other.m_packageUnsaved;
    image.m_filePath = other.m_filePath;
    image.m_loaded = other.m_loaded;
    for (auto& frame : frames)
        image.m_frames.AddTail(frame.release());
    image.m_modified = other.m_modified;
    image.setCurrentFrame(other.m_currentFrameIndex);
    image.m_applyToAll = other.m_applyToAll;
    image.m_depth = other.m_depth;
    image.setName(other.getName());
    return {};
}
