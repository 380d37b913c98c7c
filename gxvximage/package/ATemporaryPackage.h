// ATemporaryPackage: a package the library writes from scratch (a flattened composition, views
// rendered from a depth map) is made under a fresh name in the system's temporary folder and
// handed over wrapped, so that its folder goes with the wrapper that owns it.
#pragma once

#include "status/Expected.h"

#include <functional>
#include <memory>
#include <string>

class AViewsPackageWrapper;
namespace vx_doz {
class ViewsPackage;
}

class ATemporaryPackage {
public:
    // Writes the package into folder/name; the open package (owned by the caller) or why
    // there is none. It may throw.
    using MakeFn = std::function<gxv::Expected<vx_doz::ViewsPackage*>(const std::string& folder,
                                                                      const std::string& name)>;

    // Has make write a package under a fresh temporary name and returns the wrapper that owns
    // it. A failure leaves nothing on disk and gives make's reason, or this class's own (no
    // temporary name, no memory, `make` threw while `doing`).
    static gxv::Expected<std::unique_ptr<AViewsPackageWrapper>> make(const MakeFn& make,
                                                                     const std::string& doing);
};
