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

gxv::Expected<std::unique_ptr<AViewsPackageWrapper>> ATemporaryPackage::make(const MakeFn& make,
                                                                             const std::string& doing)
{
    // The temporary file lends its unique name to the package's folder beside it. It stays,
    // locked, while the package lives, so that a later save can tell a package of a program
    // that was killed (and remove it) from this one.
    AFilePath path = AFilePath::makeTempPath();
    if (path.IsEmpty())
        return gxv::Status::failure("no temporary name could be made for " + doing);
    const std::string reservation = path.str();
    auto reservationLock = std::make_unique<WinFileLock>();
    static_cast<void>(reservationLock->acquire(reservation, 0));
    // Unless a wrapper takes it over, the name goes when this call ends (letting go of the
    // lock removes it).
    struct Reservation {
        const std::string& path;
        bool adopted = false;
        ~Reservation()
        {
            if (!adopted)
                (void)AFolderOps::deleteFile(path);
        }
    } held{reservation};
    path.stripExtension();
    const std::string folder = path.getFolder().str();
    const std::string name = path.getFileName().str();

    std::unique_ptr<vx_doz::ViewsPackage> package;
    gxv::Status made;
    try {
        gxv::Expected<vx_doz::ViewsPackage*> written = make(folder, name);
        if (written)
            package.reset(*written);
        else
            made = written.status();
    } catch (...) {
        // What an exception left half written is nobody's package. (A refusal leaves nothing
        // behind, and a refused name may belong to someone else's folder, so only then.)
        const std::string reason = gxv::currentExceptionReason();
        (void)AFolderOps::removeTree(AFolderOps::join(folder, name));
        return gxv::Status::failure("the library failed while " + doing + ": " + reason);
    }
    if (!package)
        return made.isOk() ? gxv::Status::failure("the library made no package while " + doing) : made;
    std::unique_ptr<AViewsPackageWrapper> wrapper(new (std::nothrow)
                                                      AViewsPackageWrapper(package.get(), folder, name));
    if (!wrapper) {
        package.reset();
        (void)AFolderOps::removeTree(AFolderOps::join(folder, name));
        return gxv::Status::failure("out of memory");
    }
    package.release();
    wrapper->adoptNameReservation(reservation, std::move(reservationLock));
    held.adopted = true;
    return wrapper;
}
