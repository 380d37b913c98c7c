/*
 * ATemporaryPackage::make supplies a folder and a name. The lambda has the library render there,
 * and a null package becomes a failure carrying the library's last error text.
 */
#include "composition/AVxCompositionWrapper.h"

#include "package/ATemporaryPackage.h"
#include "package/AViewsPackageWrapper.h"

AVxCompositionWrapper::AVxCompositionWrapper() = default;

AVxCompositionWrapper::~AVxCompositionWrapper() = default;

gxv::Expected<std::unique_ptr<AViewsPackageWrapper>> AVxCompositionWrapper::createFlattenedViewsPackage()
{
    return ATemporaryPackage::make(
        [this](const std::string& folder, const std::string& name) -> gxv::Expected<vx_doz::ViewsPackage*> {
            if (vx_doz::ViewsPackage* package = CreateFlattenedViewsPackage(folder, name))
                return package;
            return gxv::Status::failure(GetLastErrorText());
        },
        "flattening");
}
