// How a 3D image takes its print settings and is interlaced; see AVXImageInterlace.h.
#include "image/AVXImageInterlace.h"

#include "image/AVXImage.h"
#include "image/AVXImagePackage.h"
#include "image/AVXProductionParams.h"
#include "package/AOutputGuard.h"
#include "package/AViewsPackageWrapper.h"

#include "host/progress/AProgressReporter.h"

#include "doz/print/ProductionJob.h"
#include "doz/store/ViewsPackage.h"
#include "status/Status.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

AVXImageInterlace::Rows::~Rows() = default;

namespace {

// Bytes a pixel of an interlaced row.
constexpr int kInterlaceBytesPerPixel = 3;

// The path as the library will open it.
fs::path libraryPath(const std::string& path)
{
    std::string generic = path;
    std::replace(generic.begin(), generic.end(), '\\', '/');
    return fs::path(generic);
}

bool isSameFile(const fs::path& a, const fs::path& b)
{
    std::error_code ec;
    return fs::weakly_canonical(a, ec) == fs::weakly_canonical(b, ec) && !ec;
}

// Whether the print can be written at target: a file name in a folder that exists and may be
// written, and not one of the files of the package being printed.
gxv::Status canWriteInterlaceTo(const fs::path& target, const AFilePath& packagePath,
                                const AViewsPackageWrapper& wrapper)
{
    using gxv::Status;
    if (target.empty() || !target.has_filename())
        return Status::failure("no output file name given");
    std::error_code ec;
    if (fs::is_directory(target, ec))
        return Status::failure("it is a folder");
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    if (!fs::is_directory(folder, ec))
        return Status::failure("the folder " + folder.string() + " does not exist");
    if (::access(folder.c_str(), W_OK | X_OK) != 0)
        return Status::failure("the folder " + folder.string() + " cannot be written");
    // The print must never replace a file of the package it is made from.
    if (!packagePath.IsEmpty() && isSameFile(target, libraryPath(packagePath.str())))
        return Status::failure("it is the views package's own file");
    const std::string loadedFolder = wrapper.getLoadedFolder();
    if (!loadedFolder.empty())
        for (int i = 0;; ++i) {
            const std::string name = wrapper.getImageFileName(i);
            if (name.empty())
                break;
            if (isSameFile(target, libraryPath(loadedFolder) / name))
                return Status::failure("it is a view of the views package");
        }
    // Nor a file of any other package.
    const std::string refused = AOutputGuard::refuseFile(target.string(), {});
    return refused.empty() ? Status() : Status::failure(refused);
}

// Writes the package's settings into its working copy on disk as well. Whatever reopens the
// working copy (a save does) then finds the settings the image holds, not older ones.
gxv::Status keepSettingsInWorkingCopy(AViewsPackageWrapper& wrapper)
{
    vx_doz::ViewsPackage* package = wrapper.getPackage();
    if (!package || !wrapper.hasWorkingCopy())
        return {};
    const std::string& folder = wrapper.getWorkingFolder();
    if (package->SavePackageAs(folder, wrapper.getWorkingName(), package->IsScratch()) == vx_doz::kVxOk)
        return {};
    return gxv::Status::failure("the print settings could not be written into the working copy: " +
                                package->GetLastErrorText());
}

}  // namespace

using gxv::Status;

Status AVXImageInterlace::applySettings(const AVXProductionParams& params)
{
    AViewsPackageWrapper* wrapper = m_image.m_wrapper;
    if (!wrapper || !wrapper->getProductionParams())
        return Status::failure("there is no views package to give print settings");
    // A package with settings like these could neither be interlaced nor loaded again.
    Status accepted = params.usable();
    if (accepted)
        accepted = params.copyTo(*wrapper->getProductionParams());
    if (!accepted)
        return accepted;
    const Status kept = keepSettingsInWorkingCopy(*wrapper);
    m_image.m_packageUnsaved = 1;
    // The image prints as wide as the print.
    const double dpi = m_image.getWidth() / params.m_width;
    m_image.onSetDPI(dpi, dpi);
    m_image.updateFramesResolution();
    return kept;
}

gxv::Expected<bool> AVXImageInterlace::differsFromStored(const AVXProductionParams& params) const
{
    AVXProductionParams current;
    m_image.getProductionParams(current);
    vx_doz::ProductionParams narrowed = *m_image.m_wrapper->getProductionParams();
    AVXProductionParams asStored = params;
    Status copied = params.copyTo(narrowed);
    if (copied)
        copied = asStored.copyFrom(narrowed);
    if (!copied)
        return copied.prefixed("the print settings were not changed: ");
    return current != asStored;
}

Status AVXImageInterlace::writeTIFF(const AFilePath& path, double dpi, AProgressReporter* progress)
{
    AViewsPackageWrapper* wrapper = m_image.m_wrapper;
    if (!wrapper || !wrapper->getPackage() || !wrapper->getProductionParams())
        return Status::failure("there is no views package to interlace");

    // The settings the file is written with: the package's, at dpi when one is asked for.
    // The package's own settings change only once the file is there.
    vx_doz::ProductionParams settings = *wrapper->getProductionParams();
    if (dpi != 0.0)
        settings.SetDpi(dpi);
    settings.SetFinalImageFullName(path.str());
    if (const std::string why = vx_doz::ProductionJob::WhyUnusable(settings); !why.empty())
        return Status::failure("cannot interlace: " + why);
    const fs::path target = libraryPath(path.str());
    if (const Status writable = canWriteInterlaceTo(target, m_image.m_filePath, *wrapper); !writable)
        return writable.prefixed("cannot interlace to " + path.str() + ": ");
    if (const Status stored = AVXImagePackage(m_image).store(wrapper, progress); !stored)
        return stored.isCancelled()
                   ? stored
                   : stored.prefixed("the frames could not be written into the views package: ");

    vx_doz::ProductionJob job;
    job.SetViewsPackage(wrapper->getPackage());
    job.SetProductionParams(settings);
    if (progress)
        job.SetProgressHook([progress](int percent) {
            progress->setProgress(nullptr, percent);
            return !progress->checkCancel();
        });
    if (job.WriteFinalImageToFile() != vx_doz::kVxOk)
        return progress && progress->checkCancel() ? Status::cancelled(job.GetLastErrorText())
                                                   : Status::failure(job.GetLastErrorText());
    wrapper->getProductionParams()->SetFinalImageFullName(path.str());
    // The print is made; a working copy that missed the settings takes them at the next save.
    static_cast<void>(keepSettingsInWorkingCopy(*wrapper));
    return {};
}

Status AVXImageInterlace::prepareRows()
{
    AVXImage& image = m_image;
    AViewsPackageWrapper* wrapper = image.m_wrapper;
    if (!wrapper || !wrapper->getPackage() || !wrapper->getProductionParams())
        return Status::failure("there is no views package to interlace");
    if (image.m_modified) {
        if (const Status stored = AVXImagePackage(image).store(wrapper, nullptr); !stored)
            return stored.prefixed("the frames could not be written into the views package: ");
        // The document's package follows; a package never saved under a name has nowhere to
        // go, and the job reads the working copy in any case.
        if (!image.m_filePath.IsEmpty()) {
            if (wrapper->savePackage() != vx_doz::kVxOk)
                return Status::failure(wrapper->getLastErrorText());
            image.m_packageUnsaved = 0;
        }
    }

    try {
        auto job = std::make_unique<vx_doz::ProductionJob>();
        job->SetViewsPackage(wrapper->getPackage());
        job->SetProductionParams(wrapper->getProductionParams());
        if (job->InitJob(false) != vx_doz::kVxOk)
            return Status::failure(job->GetLastErrorText());
        auto rows = std::make_unique<Rows>();
        rows->row.assign(size_t(job->GetScanlineSize()), 0);
        rows->width = job->GetFinalImageWidth();
        rows->height = job->GetFinalImageHeight();
        rows->job = std::move(job);
        rows->package = wrapper->getPackage();
        image.m_interlaceRows = std::move(rows);
    } catch (...) {
        return Status::failure("interlacing failed in the production library: " +
                               gxv::currentExceptionReason());
    }
    return {};
}

void AVXImageInterlace::readRow(const ARect& rect, void* buffer, int byteCount)
{
    AVXImage& image = m_image;
    Rows* rows = image.m_interlaceRows.get();
    if (!rows || !buffer || byteCount <= 0)
        return;
    // A package replaced since prepare took its views with it.
    if (!image.m_wrapper || image.m_wrapper->getPackage() != rows->package)
        return;
    if (rect.top < 0 || rect.top >= rows->height || rect.left < 0 || rect.left >= rows->width)
        return;

    vx_doz::ProductionJob* job = rows->job.get();
    std::vector<uint8_t>& row = rows->row;
    const int64_t rowBytes = int64_t(row.size());
    if (rect.left == 0 && byteCount >= rowBytes) {
        if (job->ReadScanline(rect.top, buffer) != vx_doz::kVxOk)
            image.m_lastError = job->GetLastErrorText();
        return;
    }
    if (job->ReadScanline(rect.top, row.data()) != vx_doz::kVxOk)
        image.m_lastError = job->GetLastErrorText();
    const int64_t offset = int64_t(rect.left) * kInterlaceBytesPerPixel;
    const int64_t count = std::min<int64_t>(byteCount, rowBytes - offset);
    std::memcpy(buffer, row.data() + offset, size_t(count));
}

void AVXImageInterlace::endRows()
{
    AVXImage& image = m_image;
    std::unique_ptr<Rows>& rows = image.m_interlaceRows;
    // The views are closed only while the package they belong to is still there.
    if (rows && image.m_wrapper && image.m_wrapper->getPackage() == rows->package)
        rows->job->EndJob();
    rows.reset();
}
