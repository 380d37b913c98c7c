/*
 * An import filter for view package files. It claims files by their extension and loads one into a
 * new 3D image moved to the given point. It can also draw the package's first view, fitted on a
 * white background, into a device the host supplies, and it formats file sizes. Failures return 0
 * or null. A failed import is shown to the user unless the user cancelled it.
 */
#include "filters/AVXImportFilter.h"

#include "base/VxClassNames.h"

#include "image/AVXImage.h"
#include "base/VxStringIds.h"

#include "host/model/ADevice.h"
#include "host/model/ADrawInfo.h"
#include "host/core/AFile.h"
#include "host/progress/AProgressReporter.h"

#include "mfc/AfxMessageBox.h"
#include "ui/VxFailureBox.h"

#include "doz/store/ViewsPackage.h"

#include <cmath>
#include <memory>
#include <new>

const AString AVXImportFilter::m_ClassName(vxnames::kImportFilter);

namespace {

constexpr int kFilterClassVersion = 60;
// The rank the filter asks of the host among filters that accept the same file.
constexpr int kFilterPriority = 10;

// The view-to-bitmap conversion of the 3D image, used here without a package of its own.
class ViewConverter : public AVXImage {
public:
    using AVXImage::createFrameFromView;
};

}  // namespace

AVXImportFilter::AVXImportFilter()
{
    setDescription(AString::loadString(vxres::kVexelViewPackageFilter).c_str());
    setPriority(kFilterPriority);
}

AVXImportFilter::~AVXImportFilter() = default;

ARoot* AVXImportFilter::stcreateInstance()
{
    return new (std::nothrow) AVXImportFilter();
}

int AVXImportFilter::getVersion() const
{
    return kFilterClassVersion;
}

int AVXImportFilter::isFileSupported(AFilePath& path, int /*flags*/)
{
    const AString name = path.getFileName();
    // Names shorter than 4 characters cannot end in the extension. The comparison ignores case, so
    // "scene.Vxv" is accepted and "a.vxvx" is not.
    if (name.GetLength() < 4)
        return 0;
    return name.Right(4).CompareNoCase(".VXV") == 0 ? 1 : 0;
}

AObject* AVXImportFilter::importFile(AFile* file, const AFPoint& point, ADocument* /*document*/)
{
    if (!file)
        return nullptr;
    // The unique_ptr deletes the image on every failed path.
    std::unique_ptr<AVXImage> image(new (std::nothrow) AVXImage());
    if (!image)
        return nullptr;
    const AFilePath path = file->GetFilePath();
    AProgressReporter progress(1, 1, vxres::kImporting);
    if (!image->load(path, &progress, 0, 100)) {
        // A user who stopped the import knows nothing was imported.
        if (!progress.checkCancel())
            showFailure(
                AString::format(AString::loadString(vxres::kFailedToImportViewPackage).c_str(), path.c_str()),
                image->getLastErrorText());
        return nullptr;
    }
    image->move(point.x, point.y);
    // Ownership of the new image passes to the caller.
    return image.release();
}

AVXImportFilter::PreviewFit AVXImportFilter::fitPreview(unsigned viewWidth, unsigned viewHeight,
                                                        double rectWidth, double rectHeight)
{
    PreviewFit fit;
    // !(x > 0.0) also rejects NaN. Any rejected input returns the default, invalid fit.
    if (viewWidth == 0 || viewHeight == 0 || !(rectWidth > 0.0) || !(rectHeight > 0.0))
        return fit;
    const double w = viewWidth;
    const double h = viewHeight;
    // The aspect ratios are compared by cross-multiplying, without dividing. A 400x200 view in a
    // 100x100 rect gives scale 4, x 0, y (50+100)/2 = 75: the view spans 25 to 75, and y is its
    // bottom edge.
    if (w * rectHeight > h * rectWidth) {
        // Relatively wider than the rectangle: full width, centred vertically.
        fit.scale = w / rectWidth;
        fit.x = 0.0;
        fit.y = (h / fit.scale + rectHeight) * 0.5;
    } else {
        // A 200x400 view in a 100x100 rect gives scale 4, x (100-50)/2 = 25, y 100: full height,
        // centred horizontally.
        fit.scale = h / rectHeight;
        fit.x = (rectWidth - w / fit.scale) * 0.5;
        fit.y = h / fit.scale;
    }
    // An extreme size can overflow the scale to infinity, which leaves the fit invalid.
    fit.valid = std::isfinite(fit.scale) && fit.scale > 0.0;
    return fit;
}

int AVXImportFilter::getPreviewImage(ADevice* device, AFile* file, const AFRect& rect)
{
    if (!device || !file)
        return 0;
    vx_doz::ViewsPackage package;
    if (package.LoadPackage(file->GetFilePath().str()) != vx_doz::kVxOk)
        return 0;
    vx_doz::VxImage* view = package.GetImage(0);
    if (!view)
        return 0;
    const PreviewFit fit = fitPreview(unsigned(view->GetImageWidth()), unsigned(view->GetImageHeight()),
                                      rect.right - rect.left, rect.bottom - rect.top);
    if (!fit.valid) {
        // The view is closed on every path after GetImage returns it.
        view->Close();
        return 0;
    }
    ViewConverter converter;
    std::unique_ptr<ABitmap> bitmap(converter.createFrameFromView(view, fit.scale, nullptr, 0, 0));
    view->Close();
    if (!bitmap)
        return 0;

    // A white background shows wherever the fitted view does not cover the device.
    device->Fill(255, 255, 255);
    // The fit gives the view's bottom-left corner; a bitmap is placed by its top-left.
    const AFRect box = bitmap->getBoundingBox();
    bitmap->move(fit.x, fit.y - (box.bottom - box.top));
    ADrawInfo info(ADrawInfo::kScreen, nullptr, 0);
    bitmap->draw(device, &info);
    return 1;
}

AString AVXImportFilter::sizeText(uint64_t bytes)
{
    // Sizes are truncated to whole units. 1572864 bytes give "1M" and 1536 give "1K".
    if (bytes >= (uint64_t(1) << 20))
        return AString::format("%lluM", static_cast<unsigned long long>(bytes >> 20));
    if (bytes >= 1024)
        return AString::format("%lluK", static_cast<unsigned long long>(bytes >> 10));
    // Anything under 1024 bytes, including 0, is shown as "1K".
    return AString("1K");
}

AString AVXImportFilter::getFileSizeText(AFile* file)
{
    // A null file counts as 0 bytes and so shows "1K".
    return sizeText(file ? file->GetLength() : 0);
}
