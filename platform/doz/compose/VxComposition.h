// Flattens a composition (several views packages placed on one canvas, each at a depth)
// into one new package with depth.
//
// Every output view is the canvas with each member's view painted on it from back to front
// through the member's mask. Painting order is by depth, the farthest (largest depth)
// first; members of equal depth keep the order in which they were added.
//
// Depth sets parallax by the rule of Parallax: a member of depth d lands in each view shifted
// by d * steps * parallaxScale() pixels. So a member at depth 0 is the same in every view,
// and members of positive and negative depth move in opposite directions across the views.
// Positive depth lies behind the print plane, negative in front of it. Depth is in inches
// of the print: unless a scale is set, it follows the canvas's resolution, so the print
// shift is the same whatever the canvas resolution and the number of views.
//
// A member with m views contributes to output view v its view round(v * (m - 1) / (n - 1)),
// the one at the same relative place in its sequence; a one-view member shows its only
// view in every output view (shifted by its parallax).
//
// Members may hang over the canvas edges and are clipped there; a member that does not
// overlap the canvas at all is refused, as it could only be a misplacement.
//
// Output: a package with depth (type 2), colour with mask (format 2; mask 0 where no member
// covers the canvas), of the canvas size, with the number of views given to
// SetCanvasParams, the nearest (smallest) and farthest (largest) member depth, and the
// canvas width in inches as its print width. Views are written a row at a time: memory
// holds a row per member, not whole views.
#pragma once

#include "doz/base/VxTypes.h"
#include "doz/compose/Parallax.h"

#include <functional>
#include <string>
#include <vector>

namespace vx_doz {

class ViewsPackage;

template <class T>
struct VxSize {
    T width{};
    T height{};
};

template <class T>
struct VxPoint {
    T x{};
    T y{};
};

class VxComposition {
public:
    // The field of view, in degrees, of the lenses the flattened packages are made for: a
    // common 3D lens. The views of a package are seen across it.
    static constexpr double kLensViewingAngle = Parallax::kLensViewingAngle;

    // Reports progress in percent (0..100) while flattening; returning false cancels, which
    // then fails with nothing left on disk.
    using ProgressFn = std::function<bool(int percent)>;

    VxComposition();
    virtual ~VxComposition();
    VxComposition(const VxComposition&) = delete;
    VxComposition& operator=(const VxComposition&) = delete;

    // The canvas: its size in pixels and in inches, and the number of views to render.
    // Fails (and leaves no canvas set) for sizes or counts a package cannot hold.
    VxStatus SetCanvasParams(VxSize<long> pixels, VxSize<double> inches, int views);

    // Adds a member: an open package with views holding pixels, its top-left corner on the
    // canvas in pixels, and its depth. The package is not owned and must stay open until
    // CreateFlattenedViewsPackage() has returned.
    VxStatus AddViewsPackage(ViewsPackage* package, VxPoint<long> position, double depth);
    // The production library can throw out of AddViewsPackage (when it runs out of memory);
    // this one never does by itself. Arming makes the next call, in any composition, throw
    // std::bad_alloc, so that what callers do then can be run. Nothing arms it in use.
    static void ThrowOnNextAdd();

    // Renders the composition into a new package named `name` in `folder` (which must exist;
    // folder/name must not). Returns the open package, owned by the caller, or null with the
    // reason in GetLastErrorText() and nothing left behind.
    ViewsPackage* CreateFlattenedViewsPackage(std::string folder, std::string name);

    // Canvas pixels of shift per inch of depth per view step from the middle view. Set, it
    // stays; otherwise it follows the canvas (see above; 1 when the canvas has no sensible
    // size in inches to take a resolution from).
    void SetParallaxScale(double pixelsPerDepthStep)
    {
        parallaxScale_ = pixelsPerDepthStep;
        parallaxScaleSet_ = true;
    }
    double parallaxScale() const;

    // Optional progress and cancel hook; none means no progress and no cancellation.
    void SetProgress(ProgressFn progress) { progress_ = std::move(progress); }

    const std::string& GetLastErrorText() const { return error_; }

private:
    struct Member {
        ViewsPackage* package;
        VxPoint<long> position;
        double depth;
    };

    VxStatus fail(std::string text);
    gxv::Status checkReady(const std::string& folder, const std::string& name);
    // Creates the package's views and renders them; nothing is removed on failure.
    gxv::Status flattenInto(ViewsPackage& output, const std::string& folder, const std::string& name);
    gxv::Status renderInto(ViewsPackage& output);
    gxv::Status renderView(ViewsPackage& output, int view, const std::vector<size_t>& order,
                           long long& rowsDone);
    int memberViewFor(const Member& member, int view) const;
    long shiftFor(const Member& member, int view) const;

    VxSize<long> canvasPixels_;
    VxSize<double> canvasInches_;
    int views_ = 0;
    bool canvasSet_ = false;
    double parallaxScale_ = 1.0;
    bool parallaxScaleSet_ = false;
    std::vector<Member> members_;
    ProgressFn progress_;
    std::string error_;
};

}  // namespace vx_doz
