// A 3D image's print settings and its interlacing by the library's production job: into a
// TIFF file, or row by row for a caller that prints the interlaced image itself.
//
// Nothing here leaves a half-done result: settings the library could not interlace with are
// refused before the package takes them, a TIFF that fails or is cancelled leaves no file, and
// the row path never copies past either buffer. Every refusal keeps its reason in
// getLastErrorText() for the caller that tells the user.
#include "image/AVXImage.h"

#include "base/ModuleResult.h"
#include "image/AUROP_SetProductionParamsOp.h"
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

void AVXImage::getProductionParams(AVXProductionParams& out) const
{
    if (!m_wrapper)
        return;
    // This face has no room for a reason: a record the library could not fill keeps the
    // fields it had, and the next set or interlace reports what the library refuses.
    if (const vx_doz::ProductionParams* params = m_wrapper->getProductionParams())
        static_cast<void>(out.copyFrom(*params));
}

void AVXImage::setProductionParams(const AVXProductionParams& params)
{
    if (!m_wrapper || !m_wrapper->getProductionParams())
        return;
    // This face answers nothing (the export list fixes it): a refusal stays in the last-error
    // text, which a change that went through leaves empty.
    m_lastError.clear();
    static_cast<void>(moduleResultOf(applyProductionParams(params), m_lastError));
}

gxv::Status AVXImage::applyProductionParams(const AVXProductionParams& params)
{
    // A package with settings like these could neither be interlaced nor loaded again.
    gxv::Status accepted = params.usable();
    if (accepted)
        accepted = params.copyTo(*m_wrapper->getProductionParams());
    if (!accepted)
        return accepted.prefixed("the print settings were not changed: ");
    const gxv::Status kept = keepSettingsInWorkingCopy(*m_wrapper);
    m_packageUnsaved = 1;
    // The image prints as wide as the print.
    const double dpi = getWidth() / params.m_width;
    onSetDPI(dpi, dpi);
    updateFramesResolution();
    return kept;
}

int AVXImage::onSetProductionParams(const AVXProductionParams& params)
{
    if (!m_wrapper || !m_wrapper->getProductionParams())
        return 0;
    AVXProductionParams current;
    getProductionParams(current);
    // Compared as the package would store them: a value single precision cannot hold
    // exactly (720.3 DPI) entered again is no change.
    vx_doz::ProductionParams narrowed = *m_wrapper->getProductionParams();
    AVXProductionParams asStored = params;
    gxv::Status copied = params.copyTo(narrowed);
    if (copied)
        copied = asStored.copyFrom(narrowed);
    if (!copied)
        return moduleResultOf(copied.prefixed("the print settings were not changed: "), m_lastError);
    if (current == asStored)
        return 0;
    if (const gxv::Status usable = params.usable(); !usable)
        return moduleResultOf(usable.prefixed("the print settings were not changed: "), m_lastError);

    const bool recordUndo = hasObjectFlag(kObjRecordUndo);
    reportChange_DrawArea();
    AUndoRedoOp* op = recordUndo ? new AUROP_SetProductionParamsOp(this, current, params) : nullptr;
    setProductionParams(params);
    reportChange(op, 0);
    reportChange_DrawArea();
    return 1;
}

int AVXImage::isRotated() const
{
    if (!m_wrapper)
        return 0;
    const vx_doz::ProductionParams* params = m_wrapper->getProductionParams();
    return params && params->DoHorizontalFlip() ? 1 : 0;
}

int AVXImage::interlaceToTIFF(AFilePath path, double dpi, AProgressReporter* progress)
{
    gxv::Status done;
    try {
        done = interlace(path, dpi, progress);
    } catch (...) {
        done = gxv::Status::failure("interlacing failed: " + gxv::currentExceptionReason());
    }
    if (done)
        m_lastError.clear();
    return moduleResultOf(done, m_lastError);
}

gxv::Status AVXImage::interlace(const AFilePath& path, double dpi, AProgressReporter* progress)
{
    using gxv::Status;
    if (!m_wrapper || !m_wrapper->getPackage() || !m_wrapper->getProductionParams())
        return Status::failure("there is no views package to interlace");

    // The settings the file is written with: the package's, at dpi when one is asked for.
    // The package's own settings change only once the file is there.
    AVXProductionParams settings;
    getProductionParams(settings);
    if (dpi != 0.0)
        settings.m_dpi = dpi;
    settings.m_finalImageFullName = AString(path.str());
    if (const Status usable = settings.usable(); !usable)
        return usable.prefixed("cannot interlace: ");
    const fs::path target = libraryPath(path.str());
    if (const Status writable = canWriteInterlaceTo(target, m_filePath, *m_wrapper); !writable)
        return writable.prefixed("cannot interlace to " + path.str() + ": ");
    if (!storeImages(m_wrapper, progress))
        return Status::failure("the frames could not be written into the views package: " + m_lastError);

    vx_doz::ProductionParams jobParams = *m_wrapper->getProductionParams();
    if (const Status copied = settings.copyTo(jobParams); !copied)
        return copied.prefixed("cannot interlace: ");
    vx_doz::ProductionJob job;
    job.SetViewsPackage(m_wrapper->getPackage());
    job.SetProductionParams(jobParams);
    if (progress)
        job.SetProgressHook([progress](int percent) {
            progress->setProgress(nullptr, percent);
            return !progress->checkCancel();
        });
    if (job.WriteFinalImageToFile() != vx_doz::kVxOk)
        return Status::failure(job.GetLastErrorText());
    m_wrapper->getProductionParams()->SetFinalImageFullName(path.str());
    // The print is made; a working copy that missed the settings takes them at the next save.
    static_cast<void>(keepSettingsInWorkingCopy(*m_wrapper));
    return {};
}

int AVXImage::prepareGetInterlaceImage()
{
    // A second prepare starts over rather than leaving the first job behind.
    doneGetInterlaceImage();
    const gxv::Status prepared = prepareInterlaceJob();
    if (prepared)
        m_lastError.clear();
    else
        doneGetInterlaceImage();
    return moduleResultOf(prepared, m_lastError);
}

gxv::Status AVXImage::prepareInterlaceJob()
{
    using gxv::Status;
    if (!m_wrapper || !m_wrapper->getPackage() || !m_wrapper->getProductionParams())
        return Status::failure("there is no views package to interlace");
    if (m_modified) {
        if (!storeImages(m_wrapper, nullptr))
            return Status::failure("the frames could not be written into the views package: " + m_lastError);
        // The document's package follows; a package never saved under a name has nowhere to
        // go, and the job reads the working copy in any case.
        if (!m_filePath.IsEmpty()) {
            if (m_wrapper->savePackage() != vx_doz::kVxOk)
                return Status::failure(m_wrapper->getLastErrorText());
            m_packageUnsaved = 0;
        }
    }

    try {
        auto job = std::make_unique<vx_doz::ProductionJob>();
        vx_doz::ProductionParams* params = m_wrapper->getProductionParams();
        params->SetWidthInches(params->GetWidthInches());
        job->SetViewsPackage(m_wrapper->getPackage());
        job->SetProductionParams(params);
        if (job->InitJob(false) != vx_doz::kVxOk)
            return Status::failure(job->GetLastErrorText());
        const int width = job->GetFinalImageWidth();
        const int height = job->GetFinalImageHeight();
        m_interlaceRow.assign(size_t(job->GetScanlineSize()), 0);
        m_interlaceJob = std::move(job);
        m_interlaceWidth = width;
        m_interlaceHeight = height;
        m_interlacePackage = m_wrapper->getPackage();
    } catch (...) {
        return Status::failure("interlacing failed in the production library: " +
                               gxv::currentExceptionReason());
    }
    return {};
}

void AVXImage::readInterlaceData(const ARect& rect, void* buffer, int byteCount)
{
    if (!m_interlaceJob || !buffer || byteCount <= 0)
        return;
    // A package replaced since prepare took its views with it.
    if (!m_wrapper || m_wrapper->getPackage() != m_interlacePackage)
        return;
    if (rect.top < 0 || rect.top >= m_interlaceHeight || rect.left < 0 || rect.left >= m_interlaceWidth)
        return;

    const int64_t rowBytes = int64_t(m_interlaceRow.size());
    if (rect.left == 0 && byteCount >= rowBytes) {
        if (m_interlaceJob->ReadScanline(rect.top, buffer) != vx_doz::kVxOk)
            m_lastError = m_interlaceJob->GetLastErrorText();
        return;
    }
    if (m_interlaceJob->ReadScanline(rect.top, m_interlaceRow.data()) != vx_doz::kVxOk)
        m_lastError = m_interlaceJob->GetLastErrorText();
    const int64_t offset = int64_t(rect.left) * kInterlaceBytesPerPixel;
    const int64_t count = std::min<int64_t>(byteCount, rowBytes - offset);
    std::memcpy(buffer, m_interlaceRow.data() + offset, size_t(count));
}

void AVXImage::doneGetInterlaceImage()
{
    if (m_interlaceJob) {
        // The views are closed only while the package they belong to is still there.
        if (m_wrapper && m_wrapper->getPackage() == m_interlacePackage)
            m_interlaceJob->EndJob();
        m_interlaceJob.reset();
    }
    m_interlaceRow.clear();
    m_interlaceRow.shrink_to_fit();
    m_interlaceWidth = 0;
    m_interlaceHeight = 0;
    m_interlacePackage = nullptr;
}
