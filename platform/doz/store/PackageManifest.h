// The `.vxv` file: a small versioned JSON manifest naming a package's views in order with
// its type, size, pixel format, depth range and production parameters. parse() trusts
// nothing in the text: every value is checked against the store's limits before the
// package allocates anything for it.
#pragma once

#include "doz/base/ProductionParams.h"
#include "doz/base/VxTypes.h"
#include "status/Expected.h"

#include <string>
#include <vector>

namespace vx_doz {

// Limits of the store, checked on every size or count a caller or a manifest gives.
constexpr int kMaxViewSide = 65535;
constexpr int kMaxViews = 4096;
// Manifests are a few hundred bytes a view; anything larger is not ours.
constexpr size_t kMaxManifestBytes = size_t(4) << 20;

struct PackageManifest {
    // Raised when the layout changes incompatibly; older readers refuse newer files.
    static constexpr int kVersion = 1;

    struct View {
        std::string fileName;    // bare name inside the package folder
        bool hasPixels = false;  // false for a view created but never written
    };

    PackageType type = kPackagePlain;
    ImageFormat format = kFormatRGB;
    int width = 0;
    int height = 0;
    double nearDepth = 0.0;
    double farDepth = 0.0;
    ProductionParams params;
    std::vector<View> views;

    std::string serialize() const;

    // The manifest the text holds, or what is wrong with it.
    static gxv::Expected<PackageManifest> parse(const std::string& text);
};

}  // namespace vx_doz
