/*
 * Turns one picture and its depth map into a new package with depth. CreateViewsPackage checks the
 * name, folder, sizes and settings, creates the package, and calls renderInto. renderInto reads
 * each row of the picture and map once and writes that row of every view through renderRow.
 * renderRow shifts each pixel by its depth's parallax, keeps the nearest one at each place in
 * nearest_, and has fillHoles fill what is left. Any failure or cancel removes folder/name, so
 * callers get only a finished package.
 */
#include "doz/compose/DepthViewsRenderer.h"

#include "fault/FileGate.h"

#include "doz/base/PackageFiles.h"
#include "doz/base/RowSource.h"
#include "doz/compose/Parallax.h"
#include "doz/store/ViewsPackage.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>

namespace vx_doz {

namespace fs = std::filesystem;

namespace {

// One entry for each 16-bit map level.
constexpr int kLevels = 65536;

}  // namespace

std::string DepthViewsRenderer::whyUnplaceable(const Settings& settings, int width)
{
    if (settings.views < 1 || settings.views > kMaxViews)
        return "the number of views " + std::to_string(settings.views) + " is out of range 1 to " +
               std::to_string(kMaxViews);
    // A NaN or negative step is refused; 0 is allowed and moves no pixel.
    if (!std::isfinite(settings.pixelsPerDepthStep) || settings.pixelsPerDepthStep < 0)
        return "the views have no usable resolution to place depths by";
    const std::pair<const char*, double> depths[] = {{"near", settings.nearDepth},
                                                     {"far", settings.farDepth}};
    for (const auto& [which, depth] : depths) {
        if (!std::isfinite(depth))
            return std::string("the ") + which + " depth is not a finite number";
        // The outermost views move a point farthest; one that leaves the picture there is
        // nowhere to be seen.
        const long moved = std::abs(Parallax::shift(depth, Parallax::stepsFromMiddle(0, settings.views),
                                                    settings.pixelsPerDepthStep));
        // A shift equal to the width already lands every pixel outside the picture.
        if (moved >= width)
            return std::string("the ") + which + " depth moves a pixel " + std::to_string(moved) +
                   " pixels in the outermost views, beyond the picture's width of " + std::to_string(width) +
                   " pixels";
    }
    return {};
}

DepthViewsRenderer::DepthViewsRenderer(RowSource& picture, RowSource& map, const Settings& settings)
    : picture_(picture), map_(map), settings_(settings), depthOfLevel_(kLevels)
{
    // Mirrored levels rather than 1 - v, so that a map drawn black-near and the same map
    // inverted give the very same depths.
    for (int level = 0; level < kLevels; ++level) {
        // Example: level 0 with blackIsNear becomes 65535, so v = 1 and the depth is nearDepth;
        // without it, level 0 gives farDepth.
        const int near = settings.blackIsNear ? kLevels - 1 - level : level;
        const double v = double(near) / double(kLevels - 1);
        depthOfLevel_[size_t(level)] = settings.farDepth + (settings.nearDepth - settings.farDepth) * v;
    }
}

VxStatus DepthViewsRenderer::fail(std::string text)
{
    error_ = std::move(text);
    return kVxFailed;
}

void DepthViewsRenderer::renderRow(int view, const uint8_t* rgb, const uint16_t* levels, uint8_t* out)
{
    const int width = picture_.width();
    const double steps = Parallax::stepsFromMiddle(view, settings_.views);
    // Infinity marks a place that nothing has landed on yet; any finite depth beats it.
    nearest_.assign(size_t(width), std::numeric_limits<double>::infinity());
    // Maps are mostly smooth: a run of one level moves by one shift.
    int lastLevel = -1;
    double depth = 0.0;
    long shift = 0;
    for (int x = 0; x < width; ++x) {
        // The depth and shift are worked out again only when the level changes along the row.
        if (levels[x] != lastLevel) {
            lastLevel = levels[x];
            depth = depthOfLevel_[size_t(lastLevel)];
            shift = Parallax::shift(depth, steps, settings_.pixelsPerDepthStep);
        }
        const long to = x + shift;
        // Only a strictly nearer depth replaces what is there, so at equal depths the pixel that
        // landed first (the leftmost source) stays.
        if (to < 0 || to >= width || !(depth < nearest_[size_t(to)]))
            continue;
        nearest_[size_t(to)] = depth;
        std::memcpy(out + size_t(to) * 3, rgb + size_t(x) * 3, 3);
    }
    fillHoles(rgb, out);
}

void DepthViewsRenderer::fillHoles(const uint8_t* rgb, uint8_t* out)
{
    const long width = long(nearest_.size());
    for (long x = 0; x < width;) {
        if (std::isfinite(nearest_[size_t(x)])) {
            ++x;
            continue;
        }
        // end is the first pixel after the hole that something landed on, or the width.
        long end = x;
        while (end < width && !std::isfinite(nearest_[size_t(end)]))
            ++end;
        // The background is the farther of the two pixels that bound the hole. What lies
        // beyond the picture is unknown: a hole that reaches its edge takes the picture's own
        // pixel at that edge rather than whatever near pixel bounds the hole's other side.
        const uint8_t* from = nullptr;
        // A hole spanning the whole row falls in this first case and takes the picture's first
        // pixel. Example: bounding depths of 3 on the left and 1 on the right copy the left pixel;
        // equal depths also take the left.
        if (x == 0)
            from = rgb;
        else if (end == width)
            from = rgb + size_t(width - 1) * 3;
        else if (nearest_[size_t(x - 1)] >= nearest_[size_t(end)])
            from = out + size_t(x - 1) * 3;
        else
            from = out + size_t(end) * 3;
        for (long h = x; h < end; ++h)
            std::memcpy(out + size_t(h) * 3, from, 3);
        x = end;
    }
}

gxv::Status DepthViewsRenderer::renderInto(ViewsPackage& output)
{
    // The package's default width stays unless a positive, finite width was given.
    if (std::isfinite(settings_.widthInches) && settings_.widthInches > 0)
        output.GetProductionParams()->SetWidthInches(settings_.widthInches);
    const int width = picture_.width();
    const int height = picture_.height();
    std::vector<uint8_t> rgb(picture_.rowBytes());
    // Sized to the picture's width, which CreateViewsPackage has checked against the map's.
    std::vector<uint16_t> levels(static_cast<size_t>(width));
    std::vector<uint8_t> row(size_t(width) * 3);
    for (int y = 0; y < height; ++y) {
        // A row's own reason (a damaged file, a map that is not grey) says more than its number.
        if (const gxv::Status read = picture_.read(y, rgb.data()); !read)
            return read;
        if (const gxv::Status read = map_.read(y, reinterpret_cast<uint8_t*>(levels.data())); !read)
            return read;
        for (int v = 0; v < settings_.views; ++v) {
            renderRow(v, rgb.data(), levels.data(), row.data());
            VxImage* view = output.GetImage(v);
            if (view->WriteScanline(row.data(), y) != kVxOk)
                return gxv::Status::failure("cannot write view " + std::to_string(v) + ": " +
                                            view->GetLastErrorText());
        }
        // Progress is reported only when the whole percent changes. Example: with 300 rows, the
        // first call comes after row 2, with 1.
        if (progress_ && (y + 1) * 100 / height != y * 100 / height && !progress_((y + 1) * 100 / height))
            return gxv::Status::cancelled("making the views was cancelled");
    }
    // Views are closed only after all their rows are written; a failed close fails the whole
    // package.
    for (int v = 0; v < settings_.views; ++v) {
        VxImage* view = output.GetImage(v);
        if (view->Close() != kVxOk)
            return gxv::Status::failure("cannot complete view " + std::to_string(v) + ": " +
                                        view->GetLastErrorText());
    }
    return {};
}

ViewsPackage* DepthViewsRenderer::CreateViewsPackage(const std::string& folder, const std::string& name)
{
    std::error_code ec;
    if (const gxv::Status plain = isPlainFileName(name); !plain) {
        fail("cannot name the package so: " + plain.reason());
        return nullptr;
    }
    if (!fs::is_directory(pathFromCaller(folder), ec)) {
        fail("folder " + folder + " does not exist");
        return nullptr;
    }
    const fs::path target = pathFromCaller(folder) / name;
    // A failed existence check counts as a taken name rather than risking writing over something.
    if (fs::exists(target, ec) || ec) {
        fail("a package named " + name + " already exists in " + folder);
        return nullptr;
    }
    const int width = picture_.width();
    const int height = picture_.height();
    // renderInto and renderRow index the map's row by the picture's columns, so the sizes must
    // match here.
    if (picture_.bytesPerPixel() != 3 || map_.bytesPerPixel() != 2 || map_.width() != width ||
        map_.height() != height) {
        fail("the depth map is not brought to the picture's size");
        return nullptr;
    }
    if (std::string unplaceable = whyUnplaceable(settings_, width); !unplaceable.empty()) {
        fail(unplaceable);
        return nullptr;
    }

    auto output = std::make_unique<ViewsPackage>();
    VxStatus status = kVxFailed;
    try {
        // The package gets its depth range in ascending order whichever of near and far is larger.
        status = output->CreateWithDepth(folder, name, kFormatRGB, width, height, settings_.views,
                                         std::min(settings_.nearDepth, settings_.farDepth),
                                         std::max(settings_.nearDepth, settings_.farDepth));
        if (status)
            fail("cannot create the views package: " + output->GetLastErrorText());
        else
            status = vxStatusOf(renderInto(*output), error_);
    } catch (const std::exception& e) {
        // Exceptions from creating or rendering end up as a failure with their text.
        status = fail(std::string("making the views failed: ") + e.what());
    }
    if (status == kVxOk)
        return output.release();
    // The package object is destroyed before folder/name is removed. The removal also runs when
    // creation failed part way, with errors going to ec rather than thrown.
    output.reset();
    gxv_fault::gatedRemoveAll(target, ec);
    return nullptr;
}

}  // namespace vx_doz
