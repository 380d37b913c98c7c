// AVxCompositionWrapper: one flattening run of the lenticular library's composition. The
// composite view fills it (canvas, then members) and asks it for the flattened package, which
// it writes under a fresh name in the system's temporary folder and hands over wrapped, so the
// package's folder goes with the wrapper that owns it.
#pragma once

#include "doz/compose/VxComposition.h"
#include "status/Expected.h"

#include <memory>

class AViewsPackageWrapper;

class AVxCompositionWrapper : public vx_doz::VxComposition {
public:
    AVxCompositionWrapper();
    ~AVxCompositionWrapper() override;

    // Renders the composition into a new package in the temporary folder: a wrapper whose
    // working copy is that package, or why there is none (the library's reason, or the
    // temporary folder's). A failure leaves nothing on disk.
    gxv::Expected<std::unique_ptr<AViewsPackageWrapper>> createFlattenedViewsPackage();
};
