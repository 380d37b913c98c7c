// ATemporaryPackage: a package the library writes from scratch (a flattened composition, views
// rendered from a depth map) is made under a fresh name in the system's temporary folder and
// handed over wrapped, so that its folder goes with the wrapper that owns it.
#pragma once

#include <functional>
#include <string>

class AViewsPackageWrapper;
namespace vx_doz {
class ViewsPackage;
}

class ATemporaryPackage {
public:
    // Writes the package into folder/name; the open package (owned by the caller) or null,
    // its reason kept by whoever made it. It may throw.
    using MakeFn = std::function<vx_doz::ViewsPackage*(const std::string& folder, const std::string& name)>;

    // Has make write a package under a fresh temporary name and returns the wrapper that owns
    // it. Null on failure, with nothing left on disk; error then holds this class's own
    // reason (no temporary name, no memory, `make` threw while `doing`), or stays empty when
    // make returned null.
    static AViewsPackageWrapper* make(const MakeFn& make, const std::string& doing, std::string& error);
};
