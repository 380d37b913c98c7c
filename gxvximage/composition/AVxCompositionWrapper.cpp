#include "composition/AVxCompositionWrapper.h"

#include "package/AFolderOps.h"
#include "package/AViewsPackageWrapper.h"

#include "host/AFilePath.h"

#include "doz/ViewsPackage.h"

#include <memory>
#include <new>

AVxCompositionWrapper::AVxCompositionWrapper() = default;

AVxCompositionWrapper::~AVxCompositionWrapper() = default;

const std::string& AVxCompositionWrapper::getLastErrorText() const
{
    return m_error.empty() ? vx_doz::VxComposition::GetLastErrorText() : m_error;
}

AViewsPackageWrapper* AVxCompositionWrapper::createFlattenedViewsPackage()
{
    m_error.clear();
    // The temporary file only lends its unique name: the package becomes a folder of that name
    // beside it, so the file itself must go first.
    AFilePath path = AFilePath::makeTempPath();
    if (path.IsEmpty()) {
        m_error = "no temporary name could be made for the flattened package";
        return nullptr;
    }
    AFolderOps::deleteFile(path.str());
    path.stripExtension();
    const std::string folder = path.getFolder().str();
    const std::string name = path.getFileName().str();

    std::unique_ptr<vx_doz::ViewsPackage> package;
    bool threw = false;
    try {
        package.reset(CreateFlattenedViewsPackage(folder, name));
    } catch (const std::exception& e) {
        threw = true;
        m_error = std::string("the library failed while flattening: ") + e.what();
    } catch (...) {
        threw = true;
        m_error = "the library failed while flattening";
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
        m_error = "out of memory";
        package.reset();
        AFolderOps::removeTree(AFolderOps::join(folder, name));
        return nullptr;
    }
    package.release();
    return wrapper;
}
