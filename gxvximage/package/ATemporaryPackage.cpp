#include "package/ATemporaryPackage.h"

#include "package/AFolderOps.h"
#include "package/AViewsPackageWrapper.h"

#include "host/core/AFilePath.h"
#include "win/WinFileLock.h"

#include "doz/store/ViewsPackage.h"
#include "status/Status.h"

#include <exception>
#include <memory>
#include <new>
#include <utility>

AViewsPackageWrapper* ATemporaryPackage::make(const MakeFn& make, const std::string& doing,
                                              std::string& error)
{
    error.clear();
    // The temporary file lends its unique name to the package's folder beside it. It stays,
    // locked, while the package lives, so that a later save can tell a package of a program
    // that was killed (and remove it) from this one.
    AFilePath path = AFilePath::makeTempPath();
    if (path.IsEmpty()) {
        error = "no temporary name could be made for " + doing;
        return nullptr;
    }
    const std::string reservation = path.str();
    auto reservationLock = std::make_unique<WinFileLock>();
    std::string ignored;
    reservationLock->acquire(reservation, 0, ignored);
    // Unless a wrapper takes it over, the name goes when this call ends (letting go of the
    // lock removes it).
    struct Reservation {
        const std::string& path;
        bool adopted = false;
        ~Reservation()
        {
            if (!adopted)
                AFolderOps::deleteFile(path);
        }
    } held{reservation};
    path.stripExtension();
    const std::string folder = path.getFolder().str();
    const std::string name = path.getFileName().str();

    std::unique_ptr<vx_doz::ViewsPackage> package;
    bool threw = false;
    try {
        package.reset(make(folder, name));
    } catch (...) {
        threw = true;
        error = "the library failed while " + doing + ": " + gxv::currentExceptionReason();
    }
    if (!package) {
        // A refusal leaves nothing behind; what an exception left half written is nobody's
        // package. (A refused name may belong to someone else's folder, so only then.)
        if (threw)
            AFolderOps::removeTree(AFolderOps::join(folder, name));
        return nullptr;
    }
    auto* wrapper = new (std::nothrow) AViewsPackageWrapper(package.get(), folder, name);
    if (!wrapper) {
        error = "out of memory";
        package.reset();
        AFolderOps::removeTree(AFolderOps::join(folder, name));
        return nullptr;
    }
    package.release();
    wrapper->adoptNameReservation(reservation, std::move(reservationLock));
    held.adopted = true;
    return wrapper;
}
