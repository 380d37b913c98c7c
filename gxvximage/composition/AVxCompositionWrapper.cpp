#include "composition/AVxCompositionWrapper.h"

#include "package/ATemporaryPackage.h"

AVxCompositionWrapper::AVxCompositionWrapper() = default;

AVxCompositionWrapper::~AVxCompositionWrapper() = default;

const std::string& AVxCompositionWrapper::lastError() const
{
    return m_error.empty() ? vx_doz::VxComposition::GetLastErrorText() : m_error;
}

AViewsPackageWrapper* AVxCompositionWrapper::createFlattenedViewsPackage()
{
    m_error.clear();
    return ATemporaryPackage::make(
        [this](const std::string& folder, const std::string& name) {
            return CreateFlattenedViewsPackage(folder, name);
        },
        "flattening", m_error);
}
