/*
 * Flattens placed views packages into one new package with depth. SetCanvasParams and
 * AddViewsPackage check and record the canvas and the members, and report failure through error_.
 * CreateFlattenedViewsPackage runs checkReady, then flattenInto creates the output and renderInto
 * paints it. renderInto paints view by view, far to near: for each output view, renderView picks
 * each member's matching view (memberViewFor), shifts it by its parallax (shiftFor), and streams
 * the composited rows into the output image. On any failure, or a cancel from the progress hook,
 * the output folder is removed and null is returned.
 */
#include "doz/compose/VxComposition.h"

#include "fault/FileGate.h"

#include "doz/base/PackageFiles.h"
#include "doz/compose/CompositorRows.h"
#include "doz/compose/Parallax.h"
#include "doz/store/ViewsPackage.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <new>
#include <numeric>
#include <system_error>

namespace vx_doz {

namespace fs = std::filesystem;

namespace {

// The same limits as a package's, so a canvas that is accepted can always be written.
constexpr long kMaxCanvasSide = kMaxViewSide;
// Shared by every composition in the process and atomic, so arming from one thread is seen by the
// next add on any thread.
std::atomic<bool> throwOnNextAdd{false};

}  // namespace

VxComposition::VxComposition() = default;
VxComposition::~VxComposition() = default;

// Records the reason for GetLastErrorText() and returns the failure code, so callers can write
// `return fail(...)`.
VxStatus VxComposition::fail(std::string text)
{
    error_ = std::move(text);
    return kVxFailed;
}

VxStatus VxComposition::SetCanvasParams(VxSize<long> pixels, VxSize<double> inches, int views)
{
    // Cleared before any check, so a refused call leaves no canvas set, even if an earlier call
    // had set one.
    canvasSet_ = false;
    if (pixels.width < 1 || pixels.height < 1 || pixels.width > kMaxCanvasSide ||
        pixels.height > kMaxCanvasSide)
        return fail("canvas size " + std::to_string(pixels.width) + " x " + std::to_string(pixels.height) +
                    " pixels is out of range 1 to " + std::to_string(kMaxCanvasSide));
    if (views < 1 || views > kMaxViews)
        return fail("number of views " + std::to_string(views) + " is out of range 1 to " +
                    std::to_string(kMaxViews));
    canvasPixels_ = pixels;
    // The size in inches only sets the print width of the result; a canvas without a
    // sensible one keeps the package's default width rather than failing the flattening.
    canvasInches_ = inches;
    views_ = views;
    canvasSet_ = true;
    error_.clear();
    return kVxOk;
}

void VxComposition::ThrowOnNextAdd()
{
    throwOnNextAdd = true;
}

VxStatus VxComposition::AddViewsPackage(ViewsPackage* package, VxPoint<long> position, double depth)
{
    // exchange resets the flag as it reads it, so one arming throws exactly once.
    if (throwOnNextAdd.exchange(false))
        throw std::bad_alloc();
    // Members are numbered from 1 in messages; this is the number the package would get if it were
    // added.
    const std::string which = "member " + std::to_string(members_.size() + 1);
    if (!package || !package->IsOpen())
        return fail(which + " is not an open package");
    if (package->GetNumberOfViews() < 1)
        return fail(which + " (" + package->GetPackageVXVFileName() + ") has no views");
    if (!std::isfinite(depth))
        return fail(which + " has a depth that is not a finite number");
    // Deeper than this, a member would move by more than the canvas's width between the
    // outermost views, and round to a place off the canvas in most of them.
    const double perDepth = parallaxScale() * double(views_ - 1);
    if (perDepth > 0.0 && std::abs(depth) * perDepth > double(canvasPixels_.width)) {
        const double deepest = double(canvasPixels_.width) / perDepth;
        char range[96];
        std::snprintf(range, sizeof range, "from %.3g to %.3g inches", -deepest, deepest);
        return fail(which + " lies deeper than the parallax can place: depths " + range +
                    " keep a member on this canvas across its views");
    }
    // Every view is checked before adding, so a package that holds a view without pixels is never
    // added at all.
    for (int i = 0; i < package->GetNumberOfViews(); ++i) {
        VxImage* view = package->GetImage(i);
        if (!view || !view->HasPixels())
            return fail(which + " (" + package->GetPackageVXVFileName() + "): view " + std::to_string(i) +
                        " holds no pixels");
    }
    // Only the pointer is kept; the package stays the caller's and must still be open when
    // flattening reads it.
    members_.push_back({package, position, depth});
    error_.clear();
    return kVxOk;
}

// Maps output view to member view by relative place, rounded half up. With 5 output views and a
// 3-view member, view 1 gives 0.25 * 2 + 0.5 = 1.0, so member view 1; view 3 gives 2.
int VxComposition::memberViewFor(const Member& member, int view) const
{
    const int count = member.package->GetNumberOfViews();
    if (count == 1)
        return 0;
    // A one-view canvas has no relative place to take, so it takes the member's middle view: a
    // 4-view member gives floor(0.5 * 3 + 0.5) = view 2.
    const double place = views_ == 1 ? 0.5 : double(view) / double(views_ - 1);
    return std::clamp(int(std::floor(place * (count - 1) + 0.5)), 0, count - 1);
}

// An explicit scale wins; without a canvas there is no resolution, so no parallax.
double VxComposition::parallaxScale() const
{
    if (parallaxScaleSet_)
        return parallaxScale_;
    if (!canvasSet_)
        return 0.0;
    // A zero width in inches makes the DPI infinite, and a negative or NaN one makes it unusable;
    // pixelsPerDepthStep then returns 1, so an odd size in inches never fails here.
    return Parallax::pixelsPerDepthStep(double(canvasPixels_.width) / canvasInches_.width, views_);
}

long VxComposition::shiftFor(const Member& member, int view) const
{
    return Parallax::shift(member.depth, Parallax::stepsFromMiddle(view, views_), parallaxScale());
}

// Checks the name, the folder and the canvas before anything is created on disk. The later steps
// rely on this: flattenInto needs at least one member for minmax_element.
gxv::Status VxComposition::checkReady(const std::string& folder, const std::string& name)
{
    std::error_code ec;
    if (const gxv::Status plain = isPlainFileName(name); !plain)
        return gxv::Status::failure("cannot name the flattened package so: " + plain.reason());
    if (!fs::is_directory(pathFromCaller(folder), ec))
        return gxv::Status::failure("folder " + folder + " does not exist");
    // An error while probing also refuses, as an existing package could not be ruled out.
    if (fs::exists(pathFromCaller(folder) / name, ec) || ec)
        return gxv::Status::failure("a package named " + name + " already exists in " + folder);
    if (!canvasSet_)
        return gxv::Status::failure("the canvas has not been set");
    if (members_.empty())
        return gxv::Status::failure("the composition has no members to flatten");
    for (size_t i = 0; i < members_.size(); ++i) {
        const Member& m = members_[i];
        // A member is refused only when it is wholly off the canvas; a partial overlap is clipped
        // when rendered.
        const long right = m.position.x + m.package->GetImageWidth();
        const long bottom = m.position.y + m.package->GetImageHeight();
        if (right <= 0 || bottom <= 0 || m.position.x >= canvasPixels_.width ||
            m.position.y >= canvasPixels_.height)
            return gxv::Status::failure("member " + std::to_string(i + 1) + " (" +
                                        m.package->GetPackageVXVFileName() +
                                        ") lies wholly outside the canvas");
    }
    return {};
}

ViewsPackage* VxComposition::CreateFlattenedViewsPackage(std::string folder, std::string name)
{
    // A nonzero status from vxStatusOf means checkReady failed; its reason is already in error_.
    if (vxStatusOf(checkReady(folder, name), error_))
        return nullptr;
    auto output = std::make_unique<ViewsPackage>();
    gxv::Status status;
    try {
        // Exceptions are turned into a failure so that the cleanup below also runs for them.
        status = flattenInto(*output, folder, name);
    } catch (const std::exception& e) {
        status = gxv::Status::failure(std::string("flattening failed: ") + e.what());
    }
    if (vxStatusOf(status, error_) == kVxOk)
        return output.release();
    // The output object is destroyed before folder/name is removed, and the removal's error is
    // ignored, so the original reason stays in error_.
    output.reset();
    std::error_code ec;
    gxv_fault::gatedRemoveAll(pathFromCaller(folder) / name, ec);
    return nullptr;
}

gxv::Status VxComposition::flattenInto(ViewsPackage& output, const std::string& folder,
                                       const std::string& name)
{
    // The nearest member has the smallest depth and the farthest the largest; with one member,
    // both are that member.
    auto [nearest, farthest] = std::minmax_element(
        members_.begin(), members_.end(), [](const Member& a, const Member& b) { return a.depth < b.depth; });
    if (output.CreateWithDepth(folder, name, kFormatRGBMask, int(canvasPixels_.width),
                               int(canvasPixels_.height), views_, nearest->depth, farthest->depth))
        return gxv::Status::failure("cannot create the flattened package: " + output.GetLastErrorText());
    return renderInto(output);
}

gxv::Status VxComposition::renderInto(ViewsPackage& output)
{
    // Only a finite, positive width in inches is applied; otherwise the package keeps its default
    // print width.
    const double widthInches = canvasInches_.width;
    if (std::isfinite(widthInches) && widthInches > 0)
        output.GetProductionParams()->SetWidthInches(widthInches);

    // Painting order: farthest first; equal depths keep the order of adding.
    std::vector<size_t> order(members_.size());
    std::iota(order.begin(), order.end(), size_t(0));
    // Descending depth with a stable sort gives back-to-front painting; members of equal depth
    // stay in the order they were added.
    std::stable_sort(order.begin(), order.end(),
                     [this](size_t a, size_t b) { return members_[a].depth > members_[b].depth; });

    // Counted across all views, so the progress percent covers the whole flattening, not each view
    // from 0.
    long long rowsDone = 0;
    for (int v = 0; v < views_; ++v)
        if (gxv::Status rendered = renderView(output, v, order, rowsDone); !rendered)
            return rendered;
    return {};
}

gxv::Status VxComposition::renderView(ViewsPackage& output, int view, const std::vector<size_t>& order,
                                      long long& rowsDone)
{
    // Layers are built in painting order, so later layers cover earlier ones.
    std::vector<CompositorLayer> layers;
    for (size_t index : order) {
        const Member& m = members_[index];
        layers.push_back(
            {m.package->GetImage(memberViewFor(m, view)), m.position.x + shiftFor(m, view), m.position.y});
    }
    CompositorRows rows(int(canvasPixels_.width), int(canvasPixels_.height), std::move(layers));
    VxImage* target = output.GetImage(view);
    if (!target)
        return gxv::Status::failure("the flattened package has no view " + std::to_string(view));

    // For example, 4 views of 500 rows give 2000 rows in all. The hook is called only when the
    // whole percent changes, so at most about 100 times in all.
    const long long totalRows = (long long)views_ * rows.height();
    std::vector<uint8_t> row(rows.rowBytes());
    for (int y = 0; y < rows.height(); ++y) {
        if (const gxv::Status read = rows.read(y, row.data()); !read)
            return gxv::Status::failure("view " + std::to_string(view) + ": " + read.reason());
        if (target->WriteScanline(row.data(), y))
            return gxv::Status::failure("cannot write view " + std::to_string(view) + ": " +
                                        target->GetLastErrorText());
        // Integer percent before and after this row; computed in long long, as rowsDone * 100 can
        // pass the range of int.
        const int before = int(100 * rowsDone / totalRows);
        const int after = int(100 * ++rowsDone / totalRows);
        if (progress_ && after != before && !progress_(after))
            return gxv::Status::cancelled("flattening was cancelled");
    }
    // Each view is closed as soon as its rows are written; a failed close fails the flattening.
    if (target->Close())
        return gxv::Status::failure("cannot complete view " + std::to_string(view) + ": " +
                                    target->GetLastErrorText());
    return {};
}

}  // namespace vx_doz
