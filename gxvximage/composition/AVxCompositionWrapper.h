// AVxCompositionWrapper: one flattening run of the lenticular library's composition. The
// composite view fills it (canvas, then members) and asks it for the flattened package, which
// it writes under a fresh name in the system's temporary folder and hands over wrapped, so the
// package's folder goes with the wrapper that owns it.
#pragma once

#include "doz/VxComposition.h"

#include <string>

class AViewsPackageWrapper;

class AVxCompositionWrapper : public vx_doz::VxComposition {
public:
    AVxCompositionWrapper();
    ~AVxCompositionWrapper() override;

    // Renders the composition into a new package in the temporary folder. Returns a new
    // wrapper (owned by the caller) whose working copy is that package, or null with the
    // reason in lastError(); a failure leaves nothing on disk.
    AViewsPackageWrapper* createFlattenedViewsPackage();

    // Why the last step of the run failed: the library's reason, or this wrapper's own.
    const std::string& lastError() const;

private:
    std::string m_error;
};
