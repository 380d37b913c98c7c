// Helpers for tests that put 3D images into host documents and import packages: a private
// temporary folder per test, views packages on disk with pixels that tell views, rows and
// columns apart, the module's classes registered with the host, and a file prompter for the
// merge tool that asks through the responder's file dialog, as the host's does.
#pragma once

#include "support/FolderSnapshot.h"
#include "support/BitmapPixels.h"
#include "support/FrameEditTestSupport.h"
#include "support/TempFolder.h"

#include "image/AVXImage.h"
#include "package/AViewsPackageWrapper.h"
#include "plugin/APlugInExportList.h"

#include "host/model/ABitmap.h"
#include "host/core/AClassRegistry.h"
#include "host/formats/AImportFilter.h"
#include "host/tools/AMergeTool.h"

#include "mfc/AfxMessageLog.h"
#include "mfc/CFileDialog.h"

#include <cstdint>
#include <utility>

namespace vxdoc {

namespace fs = std::filesystem;
using ::TempFolder;

// The module's classes known to the host by name for the life of the scope, as while the
// host has the module loaded. Classes some other part of the test run registered stay as
// they are.
class ModuleClassesScope {
public:
    ModuleClassesScope()
    {
        std::string error;
        m_registered = AClassRegistry::registerExportList(APlugInExportGetList(), error) == 1;
    }
    ~ModuleClassesScope()
    {
        if (!m_registered)
            return;
        AClassRegistry::unregisterExportList(APlugInExportGetList());
        AMergeTool::releaseFilters();
    }
    ModuleClassesScope(const ModuleClassesScope&) = delete;
    ModuleClassesScope& operator=(const ModuleClassesScope&) = delete;

private:
    bool m_registered = false;
};

inline ABitmap* patternBitmap(int width, int height, int view)
{
    auto* bitmap = new ABitmap();
    editest::paintPattern(*bitmap, width, height, view, 72);
    return bitmap;
}

inline std::vector<uint8_t> pixelsOf(const ABitmap& bitmap)
{
    return bitmapPixels(&bitmap);
}

// Opens the package owner to the tests, to set print settings before a save.
class PackageImage : public AVXImage {
public:
    using AVXImage::getWrapper;
};

// A new image of views pattern frames of width x height, its package never saved.
inline AVXImage* newImage(int views, int width, int height)
{
    auto* image = new PackageImage();
    AObList bitmaps;
    for (int i = 0; i < views; ++i)
        bitmaps.AddTail(patternBitmap(width, height, i));
    EXPECT_EQ(image->create(bitmaps, nullptr), 1);
    return image;
}

// A new image whose package is saved at vxvPath (its folder must exist), with a print width
// and lens pitch of its own so that they can be told from the defaults.
inline AVXImage* savedImage(const std::string& vxvPath, int views, int width, int height,
                            float widthInches = 2.0f, float lpi = 62.5f)
{
    auto* image = static_cast<PackageImage*>(newImage(views, width, height));
    if (vx_doz::ProductionParams* params = image->getWrapper()->getProductionParams()) {
        params->SetWidthInches(widthInches);
        params->SetLpi(lpi);
    }
    EXPECT_EQ(image->saveAs(AFilePath(vxvPath), nullptr), 1);
    return image;
}

inline std::vector<char> fileBytes(const fs::path& path)
{
    const std::string bytes = readText(path);
    return {bytes.begin(), bytes.end()};
}

using ::folderSnapshot;

inline std::vector<std::string> shownTexts()
{
    return AfxMessageLog::instance().texts();
}

}  // namespace vxdoc
