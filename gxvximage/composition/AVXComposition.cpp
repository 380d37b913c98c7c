/*
 * Implements the composite view's class identity and its flattening. createFlattenedViewsPackage
 * first picks the main package, then sets the library's canvas from that package's pixel size and
 * DPI. It hands each visible 3D image child to the library through addMember, which places the
 * child on the main image's pixel grid and writes its frames to its package. When the child's
 * pixel size differs, addMember first resizes a copy. After the library renders, the result is
 * loaded into a new AVXImage. m_flattenError and m_libraryThrew are reset by each run and set on
 * failure; the settings and path overloads both end in the frames overload.
 */
#include "composition/AVXComposition.h"

#include "base/VxClassNames.h"

#include "composition/AVXRenderSettings.h"
#include "composition/AVxCompositionWrapper.h"
#include "composition/RenderSettingsQuestion.h"
#include "image/AVXImage.h"
#include "package/AFolderOps.h"
#include "package/AViewsPackageWrapper.h"
#include "raster/ResizeBitmap.h"
#include "base/VxStringIds.h"

#include "host/progress/AProgressReporter.h"
#include "host/core/AQuickMatrix.h"
#include "status/Status.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <vector>

const AString AVXComposition::m_ClassName(vxnames::kComposition);

namespace {

constexpr unsigned kShapeImageSmall = 5402;
constexpr int kNearestNeighbour = 0;
constexpr const char* kNoMainPackage =
    "the composite view has no main package: it holds no 3D image, or more than one package with depth";

long roundToPixel(double value)
{
    // Rounds halves upward on both signs: 2.5 gives 3 and -2.5 gives -2.
    return long(std::floor(value + 0.5));
}

// Where child's pixels land in main's pixel grid: its whole raster taken into the document and
// from there into main's pixels. False when main's placement cannot be inverted.
bool placeOnCanvas(const AVXImage& child, const AVXImage& main, long& left, long& top, long& right,
                   long& bottom)
{
    const AQuickMatrix mainToDocument = main.getPixelToDocument();
    if (!mainToDocument.isInvertible())
        return false;
    // Child pixels go first into the document and then, through the inverse of main's placement,
    // into main's pixels.
    const AQuickMatrix toCanvas = child.getPixelToDocument() * mainToDocument.inverse();
    const AFRect box = toCanvas.transform(AFRect(0, 0, child.getWidth(), child.getHeight()));
    // A degenerate placement can yield infinite or NaN edges, which cannot become pixel positions.
    if (!std::isfinite(box.left) || !std::isfinite(box.top) || !std::isfinite(box.right) ||
        !std::isfinite(box.bottom))
        return false;
    // Each edge is rounded on its own, so the size can differ from the exact scaled size. For
    // example, edges 10.4 and 110.6 give 10 and 111, a width of 101.
    left = roundToPixel(box.left);
    top = roundToPixel(box.top);
    right = roundToPixel(box.right);
    bottom = roundToPixel(box.bottom);
    return true;
}

// A copy of image whose every frame is resized to width x height pixels (nearest neighbour, so
// no colours are made up at the edges the library composites through the masks). Null when
// the copy or a resize failed.
std::unique_ptr<AVXImage> resizedDuplicate(const AVXImage& image, long width, long height)
{
    // The unique_ptr deletes the copy on every early return below.
    std::unique_ptr<AVXImage> copy(dynamic_cast<AVXImage*>(image.duplicate()));
    // resizeBitmap takes int sizes, so sizes outside 1..INT32_MAX are refused before the narrowing
    // casts.
    if (!copy || width < 1 || height < 1 || width > INT32_MAX || height > INT32_MAX)
        return nullptr;
    // The apply-to-all setting is switched on while the frames are gathered and resized, and is
    // then restored to its earlier value.
    const bool wasApplyToAll = copy->isApplyToAll();
    copy->setApplyToAll(1);
    AObList frames;
    copy->getBmpList(frames);
    // An image without frames counts as a failure. After the first failed resize, the remaining
    // frames are not attempted.
    bool done = !frames.IsEmpty();
    for (ARoot* frame : frames)
        if (done && !resizeBitmap(static_cast<ABitmap*>(frame), int(width), int(height), kNearestNeighbour))
            done = false;
    copy->setApplyToAll(wasApplyToAll ? 1 : 0);
    if (!done)
        return nullptr;
    // The frames changed behind the image's back: its package must take them.
    copy->setModified();
    return copy;
}

}  // namespace

AVXComposition::AVXComposition() = default;

AVXComposition::~AVXComposition() = default;

ARoot* AVXComposition::stcreateInstance()
{
    // std::nothrow makes an allocation failure return null instead of throwing.
    return new (std::nothrow) AVXComposition();
}

unsigned AVXComposition::stgetDisplayNameID()
{
    return vxres::kCompositeView;
}

unsigned AVXComposition::stgetDisplayIconID()
{
    return vxres::kIconCompositeView;
}

AString AVXComposition::getInfoString() const
{
    return AString::loadString(vxres::kCompositeView);
}

void AVXComposition::getShapeImage(unsigned short& large, unsigned short& small) const
{
    large = vxres::kIconCompositeView;
    small = kShapeImageSmall;
}

AVXImage* AVXComposition::getMainViewsPackage() const
{
    AVXImage* withDepth = nullptr;
    AVXImage* largest = nullptr;
    double largestSize = 0.0;
    for (ARoot* child : getChildren()) {
        auto* image = dynamic_cast<AVXImage*>(child);
        if (!image)
            continue;
        // The package with depth wins wherever it stands among the children; size is compared only
        // among the other images.
        if (image->getPackageType() == AVXImage::kPackageWithDepth) {
            // Two packages with depth cannot share one canvas.
            if (withDepth)
                return nullptr;
            withDepth = image;
            continue;
        }
        const AFRect box = image->getBoundingBox();
        // Width plus height of the document bounding box. Strict > keeps the first of equals:
        // boxes of 100x50 and 80x70 both give 150, and the earlier one stays. A box of size 0 is
        // never chosen.
        const double size = (box.right - box.left) + (box.bottom - box.top);
        if (size > largestSize) {
            largestSize = size;
            largest = image;
        }
    }
    return withDepth ? withDepth : largest;
}

namespace {

void replaceAll(std::string& text, const std::string& from, const std::string& to)
{
    // find of an empty string matches at every position, so the loop below would never end.
    if (from.empty())
        return;
    // Searching resumes after the inserted text, so a replacement that contains `from` is not
    // replaced again. For example, "a" to "aa" in "a" gives "aa" in one pass.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

}  // namespace

std::string AVXComposition::inUserTerms(std::string text, const AVXImage& member, const AVXImage& shown)
{
    // The library knows a member only by its working copy, a name the user never saw.
    const AViewsPackageWrapper* wrapper = member.getWrapper();
    if (!wrapper)
        return text;
    // The user's file path is preferred; the object's name is used only when the image has no
    // path.
    const std::string own = shown.getFilePath().IsEmpty() ? shown.getName().str() : shown.getFilePath().str();
    // Longest forms are replaced first. Replacing the bare name.vxv first would break the full
    // path and the folder/name form before they could match.
    replaceAll(text, wrapper->getWorkingVXVPath(), own);
    replaceAll(text, AFolderOps::join(wrapper->getWorkingFolder(), wrapper->getWorkingName()), own);
    replaceAll(text, wrapper->getWorkingName() + ".vxv", own);
    return text;
}

AVXImage* AVXComposition::failFlatten(std::string reason)
{
    // Returns null so callers can end with `return failFlatten(...)`.
    m_flattenError = std::move(reason);
    return nullptr;
}

bool AVXComposition::addMember(AVxCompositionWrapper& composition, AVXImage& image, const AVXImage& main,
                               int index, std::vector<std::unique_ptr<AVXImage>>& temporaries,
                               AProgressReporter* progress)
{
    auto failMember = [this](std::string reason) {
        failFlatten(std::move(reason));
        return false;
    };
    // index is the 1-based position among all children. Hidden and non-image children are counted
    // too, so the number matches the child list.
    const std::string which =
        "view " + std::to_string(index) + " (" +
        (image.getFilePath().IsEmpty() ? image.getName().str() : image.getFilePath().str()) + ")";
    AVXImage* member = &image;
    vx_doz::VxPoint<long> at{0, 0};
    // The main image keeps offset (0,0) and its own pixels, since it defines the canvas.
    if (&image != &main) {
        long left = 0, top = 0, right = 0, bottom = 0;
        if (!placeOnCanvas(image, main, left, top, right, bottom))
            return failMember(which + " cannot be placed on the canvas");
        at = {left, top};
        // The copy is only needed when the rounded placement differs from the pixel size. The copy
        // is kept in temporaries, which the caller holds until the library has rendered.
        if (right - left != image.getWidth() || bottom - top != image.getHeight()) {
            std::unique_ptr<AVXImage> resized = resizedDuplicate(image, right - left, bottom - top);
            if (!resized)
                return failMember(which + " cannot be resized to the canvas's resolution");
            member = resized.get();
            temporaries.push_back(std::move(resized));
        }
    }
    // The library reads the package, so it must hold what the frames show.
    if (!member->storeImages(member->getWrapper(), progress))
        return failMember(which + ": its frames cannot be written to its package: " +
                          inUserTerms(member->getLastErrorText(), *member, image));
    vx_doz::VxStatus status = vx_doz::kVxFailed;
    try {
        // The member is added at its rounded top-left position on the canvas, with the image's
        // depth negated.
        status = composition.AddViewsPackage(member->getWrapper()->getPackage(), at, -image.getDepth());
    } catch (...) {
        // The flag lets the caller show kLibraryException before the failure text.
        m_libraryThrew = true;
        return failMember(which + ": " + kLibraryException + " (" + gxv::currentExceptionReason() + ")");
    }
    if (status != vx_doz::kVxOk)
        return failMember(which + ": " + inUserTerms(composition.GetLastErrorText(), *member, image));
    return true;
}

AVXImage* AVXComposition::createFlattenedViewsPackage(int frames, AProgressReporter* progress)
{
    // Both fields are reset per run, so lastError() is empty after a success.
    m_flattenError.clear();
    m_libraryThrew = false;
    AVXImage* main = getMainViewsPackage();
    if (!main)
        return failFlatten(kNoMainPackage);

    AVxCompositionWrapper composition;
    // The callback returns false to stop the library once the user cancels; otherwise it forwards
    // the percent.
    if (progress)
        composition.SetProgress([progress](int percent) {
            if (progress->checkCancel())
                return false;
            progress->setProgress(nullptr, percent);
            return true;
        });
    const long width = main->getWidth();
    const long height = main->getHeight();
    const double dpi = main->getXDPI();
    // A canvas the library refuses shows up as its reason when the package is asked for.
    composition.SetCanvasParams({width, height}, {width / dpi, height / dpi}, frames);

    // Copies made to fit the canvas; they must outlive the library's use of their packages.
    std::vector<std::unique_ptr<AVXImage>> temporaries;
    int index = 0;
    for (ARoot* child : getChildren()) {
        ++index;
        auto* image = dynamic_cast<AVXImage*>(child);
        // Only visible 3D images are rendered, although hidden ones still count when the main
        // package is chosen.
        if (!image || image->hasObjectFlag(kObjHidden))
            continue;
        // The first member that fails ends the run. temporaries is freed by its destructor on
        // return.
        if (!addMember(composition, *image, *main, index, temporaries, progress))
            return nullptr;
    }

    gxv::Expected<std::unique_ptr<AViewsPackageWrapper>> flattened =
        composition.createFlattenedViewsPackage();
    // The copies are released as soon as the library has rendered, whether or not it succeeded.
    temporaries.clear();
    // The reason comes from the library or from the temporary folder.
    if (!flattened)
        return failFlatten(flattened.reason());
    std::unique_ptr<AVXImage> result(new (std::nothrow) AVXImage());
    if (!result)
        return failFlatten("out of memory");
    // The image owns the package from here on, also when loading fails.
    if (!result->load(flattened->release(), progress, 0, 100))
        return failFlatten("the flattened package cannot be loaded: " + result->getLastErrorText());
    // Ownership passes to the caller.
    return result.release();
}

AVXImage* AVXComposition::createFlattenedViewsPackage(const AVXRenderSettings& settings,
                                                      AProgressReporter* progress)
{
    AVXImage* image = createFlattenedViewsPackage(settings.views, progress);
    // Print settings are applied only to a successful result.
    if (image)
        image->setProductionParams(settings.params);
    return image;
}

AVXImage* AVXComposition::createFlattenedViewsPackage(AFilePath& path, int quiet, AProgressReporter* progress)
{
    m_libraryThrew = false;
    const AVXImage* main = getMainViewsPackage();
    if (!main)
        return failFlatten(kNoMainPackage);
    AFilePath bare(path);
    // The package name is the file name without extension: "scene.vxv" gives "scene".
    bare.stripExtension();
    AVXRenderSettings settings = AVXRenderSettings::fromMainPackage(*main, bare.getFileName().str());
    if (!quiet)
        askRenderSettings(settings);
    return createFlattenedViewsPackage(settings, progress);
}
