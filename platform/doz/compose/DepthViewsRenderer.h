// Views from one picture and its depth map (depth-image-based rendering), written as a new
// package with depth.
//
// A pixel whose map level is v (0 to 1) lies at depth far + (near - far) * v, or with
// blackIsNear at far + (near - far) * (1 - v), and lands in every view where Parallax puts a
// point at that depth, so a depth map and a composition of the same depths give the same
// views. Where two pixels land on one place the nearer (smaller depth) wins. Holes open where
// near pixels moved away from what they covered: they are filled from whichever side of the
// hole along the row is farther, the background, never by stretching the near edge; a hole
// that reaches the picture's edge takes the picture's pixel at that edge.
//
// A pixel only moves along its row, so each row of every view needs only the same row of the
// picture and of the map: the views are written row by row side by side, and memory holds a
// few rows of the picture, the map and each view whatever their size.
#pragma once

#include "doz/base/VxTypes.h"

#include <functional>
#include <string>
#include <vector>

namespace vx_doz {

class RowSource;
class ViewsPackage;

class DepthViewsRenderer {
public:
    struct Settings {
        int views = 12;
        // Depths in inches of the print, positive behind it, as a composition's members'.
        double nearDepth = 0.0;
        double farDepth = 0.0;
        bool blackIsNear = false;
        // Pixels of shift per inch of depth and view step (Parallax::pixelsPerDepthStep).
        double pixelsPerDepthStep = 0.0;
        // Print width in inches recorded with the package; not recorded when not above 0.
        double widthInches = 0.0;
    };
    // Reports progress in percent (0..100); returning false cancels, which then fails with
    // nothing left on disk.
    using ProgressFn = std::function<bool(int percent)>;

    // Why settings cannot make views `width` pixels wide: a depth that is not a finite number,
    // or one that would move a pixel out of the picture in the outermost views. Empty when
    // they can.
    static std::string whyUnplaceable(const Settings& settings, int width);

    // `picture` gives R, G, B rows; `map` 16-bit levels (2 bytes a pixel, the machine's
    // order) of the same size, as DepthMapRows makes them.
    DepthViewsRenderer(RowSource& picture, RowSource& map, const Settings& settings);

    void SetProgress(ProgressFn progress) { progress_ = std::move(progress); }

    // Renders the views into a new package named `name` in `folder` (which must exist;
    // folder/name must not). Returns the open package, owned by the caller, or null with the
    // reason in GetLastErrorText() and nothing left behind.
    ViewsPackage* CreateViewsPackage(const std::string& folder, const std::string& name);

    const std::string& GetLastErrorText() const { return error_; }

    // Renders view `view` of one row: `rgb` and `levels` are the picture's and the map's row,
    // `out` the view's (R, G, B). Public for previews that need a view's rows without a
    // package.
    void renderRow(int view, const uint8_t* rgb, const uint16_t* levels, uint8_t* out);

private:
    VxStatus fail(std::string text);
    gxv::Status renderInto(ViewsPackage& output);
    void fillHoles(const uint8_t* rgb, uint8_t* out);

    RowSource& picture_;
    RowSource& map_;
    Settings settings_;
    std::vector<double> depthOfLevel_;
    std::vector<double> nearest_;  // depth of what landed on each pixel; +inf where nothing did
    ProgressFn progress_;
    std::string error_;
};

}  // namespace vx_doz
