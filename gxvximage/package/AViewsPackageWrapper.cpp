#include "package/AViewsPackageWrapper.h"

#include "jobfile/VXPCompoundFile.h"
#include "package/AFolderOps.h"
#include "package/APackageLeftovers.h"
#include "package/APackagePathCheck.h"

#include "base/ModuleResult.h"

#include "host/core/AFilePath.h"
#include "host/progress/AProgressReporter.h"
#include "host/core/AStringArray.h"
#include "win/WinFileLock.h"
#include "status/Status.h"

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <utility>

namespace fs = std::filesystem;
using vx_doz::ViewsPackage;
using vx_doz::VxStatus;

namespace {

// A save or copy points the library's package at the files it wrote and then reads the
// working copy again; print settings changed only in memory would be lost with the old
// object, so they are carried over to the one read back.
class KeptPrintSettings {
public:
    explicit KeptPrintSettings(const std::unique_ptr<ViewsPackage>& package) : m_package(package)
    {
        if (m_package && m_package->GetProductionParams())
            m_settings = *m_package->GetProductionParams();
    }
    ~KeptPrintSettings()
    {
        if (m_settings && m_package && m_package->GetProductionParams())
            *m_package->GetProductionParams() = *m_settings;
    }
    KeptPrintSettings(const KeptPrintSettings&) = delete;
    KeptPrintSettings& operator=(const KeptPrintSettings&) = delete;

private:
    const std::unique_ptr<ViewsPackage>& m_package;
    std::optional<vx_doz::ProductionParams> m_settings;
};

// Runs one call of package's library face as a Status: its failure carries the package's
// last-error text, and an exception out of it counts as a failure with its reason.
template <class Call>
gxv::Status callLibrary(const ViewsPackage& package, Call&& call)
{
    try {
        if (call() == vx_doz::kVxOk)
            return {};
    } catch (...) {
        return gxv::Status::failure("the library threw an exception: " + gxv::currentExceptionReason());
    }
    const std::string& reason = package.GetLastErrorText();
    return gxv::Status::failure(reason.empty() ? "the library gave no reason" : reason);
}

// The absolute form of a path, links resolved as far as the path exists, for telling whether
// two spellings name the same place.
fs::path comparable(const std::string& path)
{
    std::error_code ec;
    fs::path full = AFilePath(path).GetFullPath().str();
    fs::path resolved = fs::weakly_canonical(full, ec);
    return ec ? full : resolved;
}

bool isWithin(const fs::path& inner, const fs::path& outer)
{
    auto o = outer.begin(), i = inner.begin();
    for (; o != outer.end(); ++o, ++i)
        if (i == inner.end() || *i != *o)
            return false;
    return true;
}

// How long a save waits for another program that saves the same package; a test may make it
// short through the environment.
unsigned lockWaitMs()
{
    if (const char* text = std::getenv("GXV_PACKAGE_LOCK_WAIT_MS"))
        return static_cast<unsigned>(std::strtoul(text, nullptr, 10));
    return 10000;
}

}  // namespace

AViewsPackageWrapper::AViewsPackageWrapper() : m_package(std::make_unique<ViewsPackage>())
{
    const AFilePath temp = AFilePath::makeTempPath();
    if (temp.IsEmpty()) {
        m_lastError = "cannot make a unique name for the working copy in the temporary folder";
        return;
    }
    m_nameReservation = temp.str();
    // Held while the wrapper lives: a later save can then tell the working copy of a program
    // that was killed (its lock is free) from one in use, and remove it.
    m_reservationLock = std::make_unique<WinFileLock>();
    static_cast<void>(m_reservationLock->acquire(m_nameReservation, 0));
    // Working copies of programs that were killed are never deleted with their wrapper; the
    // next wrapper made anywhere removes them.
    APackageLeftovers::removeAbandonedWorkingCopies(temp.getFolder().str());
    AFilePath bare(temp);
    bare.stripExtension();
    m_workingName = bare.getFileName().str();
    m_workingFolder = temp.getFolder().str();
}

AViewsPackageWrapper::AViewsPackageWrapper(ViewsPackage* package, const std::string& folder,
                                           const std::string& name)
    : m_package(package), m_workingFolder(folder), m_workingName(name), m_workingCopyAbsent(0)
{
    if (!m_package)
        m_package = std::make_unique<ViewsPackage>();
    m_package->SetScratch(true);
}

AViewsPackageWrapper::~AViewsPackageWrapper()
{
    releasePackage();
    // Letting go of the lock removes the reservation; without a lock it is removed by name.
    if (m_reservationLock && m_reservationLock->held())
        m_reservationLock->release();
    else if (!m_nameReservation.empty())
        (void)AFolderOps::deleteFile(m_nameReservation);
}

void AViewsPackageWrapper::adoptNameReservation(std::string path, std::unique_ptr<WinFileLock> lock)
{
    m_nameReservation = std::move(path);
    m_reservationLock = std::move(lock);
}

VxStatus AViewsPackageWrapper::fail(const std::string& text)
{
    m_lastError = text;
    return vx_doz::kVxFailed;
}

std::string AViewsPackageWrapper::workingCopyFolder() const
{
    return AFolderOps::join(m_workingFolder, m_workingName);
}

std::string AViewsPackageWrapper::getWorkingVXVPath() const
{
    return AFolderOps::join(workingCopyFolder(), m_workingName + ".vxv");
}

bool AViewsPackageWrapper::isWorkingNameSafe() const
{
    // The working copy is deleted with everything in it: a name that is empty or climbs
    // would aim that at the temporary folder itself or beyond.
    return !m_workingFolder.empty() && APackagePathCheck::isValidPackageName(m_workingName);
}

bool AViewsPackageWrapper::isInsideWorkingCopy(const std::string& folder) const
{
    return isWithin(comparable(folder), comparable(workingCopyFolder()));
}

void AViewsPackageWrapper::dropPartialWorkingCopy(bool existedBefore)
{
    if (existedBefore || !m_workingCopyAbsent || !isWorkingNameSafe())
        return;
    if (AFolderOps::probe(workingCopyFolder()) == AFolderOps::Kind::Folder)
        (void)AFolderOps::removeTree(workingCopyFolder());
}

std::string AViewsPackageWrapper::getImageFileName(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_loadedViewNames.size())
        return std::string();
    return m_loadedViewNames[static_cast<size_t>(index)];
}

VxStatus AViewsPackageWrapper::createPackage(vx_doz::ImageFormat format)
{
    if (!m_package)
        m_package = std::make_unique<ViewsPackage>();
    if (!isWorkingNameSafe())
        return fail("cannot create the package: the working copy has no usable name");
    const bool existed = AFolderOps::probe(workingCopyFolder()) != AFolderOps::Kind::Missing;
    const gxv::Status created =
        callLibrary(*m_package, [&] { return m_package->Create(m_workingFolder, m_workingName, format); });
    if (!created) {
        dropPartialWorkingCopy(existed);
        return fail("cannot create the package in " + workingCopyFolder() + ": " + created.reason());
    }
    m_package->SetScratch(true);
    m_workingCopyAbsent = 0;
    return vx_doz::kVxOk;
}

VxStatus AViewsPackageWrapper::resizePackage(int width, int height)
{
    if (m_workingCopyAbsent || !m_package)
        return fail("cannot resize: no package has been created or loaded");
    if (m_package->GetPackageType() == vx_doz::kPackageWithDepth)
        return fail("cannot resize a package with depth: its size is fixed");
    const int views = m_package->GetNumberOfViews();
    vx_doz::ImageFormat format = m_package->GetImageFormat();
    if (vx_doz::VxImage* first = views > 0 ? m_package->GetImage(0) : nullptr)
        format = first->GetImageFormat();

    releasePackage();
    m_package = std::make_unique<ViewsPackage>();
    if (VxStatus status = createPackage(format))
        return status;
    const VxStatus sized = m_package->SetSize(width, height);
    if (sized != vx_doz::kVxOk)
        fail("cannot set the size " + std::to_string(width) + " x " + std::to_string(height) + ": " +
             m_package->GetLastErrorText());
    for (int i = 0; i < views; ++i)
        if (!m_package->CreateImage(nullptr))
            return fail("cannot add view " + std::to_string(i) +
                        " after resizing: " + m_package->GetLastErrorText());
    return sized;
}

// The forwarders answer as for an empty package in the moment between a release and the next
// package, instead of following a null pointer.
vx_doz::PackageType AViewsPackageWrapper::getPackageType() const
{
    return m_package ? m_package->GetPackageType() : vx_doz::kPackagePlain;
}
int AViewsPackageWrapper::getNumberOfViews() const
{
    return m_package ? m_package->GetNumberOfViews() : 0;
}
int AViewsPackageWrapper::getImageWidth() const
{
    return m_package ? m_package->GetImageWidth() : 0;
}
int AViewsPackageWrapper::getImageHeight() const
{
    return m_package ? m_package->GetImageHeight() : 0;
}
vx_doz::ProductionParams* AViewsPackageWrapper::getProductionParams()
{
    return m_package ? m_package->GetProductionParams() : nullptr;
}
vx_doz::VxImage* AViewsPackageWrapper::getImage(int index)
{
    return m_package ? m_package->GetImage(index) : nullptr;
}
double AViewsPackageWrapper::getNearDepth() const
{
    return m_package ? m_package->GetNearDepth() : 0.0;
}
double AViewsPackageWrapper::getFarDepth() const
{
    return m_package ? m_package->GetFarDepth() : 0.0;
}
vx_doz::VxImage* AViewsPackageWrapper::createImage(int* index)
{
    return m_package ? m_package->CreateImage(index) : nullptr;
}
VxStatus AViewsPackageWrapper::deleteImage(int index)
{
    return m_package ? m_package->DeleteImage(index) : vx_doz::kVxFailed;
}
VxStatus AViewsPackageWrapper::setSize(int width, int height)
{
    return m_package ? m_package->SetSize(width, height) : vx_doz::kVxFailed;
}

VxStatus AViewsPackageWrapper::loadPackage(const std::string& path, AProgressReporter* progress, int base,
                                           int span)
{
    if (progress)
        progress->setProgress(nullptr, base);
    if (!m_package)
        m_package = std::make_unique<ViewsPackage>();
    const gxv::Status loaded = callLibrary(*m_package, [&] { return m_package->LoadPackage(path); });
    VxStatus status = vx_doz::vxStatusOf(loaded, m_lastError);
    // The library's own reason already names the package it could not load.
    if (!loaded && loaded.reason() != m_package->GetLastErrorText())
        fail("cannot load the package " + path + ": " + loaded.reason());
    if (progress)
        progress->setProgress(nullptr, base + span / 4);
    if (status == vx_doz::kVxOk) {
        m_documentPath = path;
        status = recordLoadedPackage();
    }
    if (progress)
        progress->setProgress(nullptr, base + span);
    return status;
}

VxStatus AViewsPackageWrapper::recordLoadedPackage()
{
    if (!m_package)
        return fail("no package to record");
    m_loadedFolder = m_package->GetPackagePath();
    m_loadedVxvName = m_package->GetPackageVXVFileName();
    m_loadedViewNames.resize(static_cast<size_t>(m_package->GetNumberOfViews()));
    for (size_t i = 0; i < m_loadedViewNames.size(); ++i)
        m_loadedViewNames[i] = m_package->GetImageFileName(static_cast<int>(i));

    if (!isWorkingNameSafe())
        return fail("cannot make the working copy: it has no usable name");
    const bool existed = AFolderOps::probe(workingCopyFolder()) != AFolderOps::Kind::Missing;
    const gxv::Status written = callLibrary(
        *m_package, [&] { return m_package->SavePackageAs(m_workingFolder, m_workingName, true); });
    if (!written) {
        fail("cannot write the working copy into " + workingCopyFolder() + ": " + written.reason());
        dropPartialWorkingCopy(existed);
        // The object still refers to the document's own package; edits must never reach it.
        m_package = std::make_unique<ViewsPackage>();
        return vx_doz::kVxFailed;
    }
    m_workingCopyAbsent = 0;
    return vx_doz::kVxOk;
}

VxStatus AViewsPackageWrapper::copyFrom(AViewsPackageWrapper& other)
{
    if (&other == this)
        return vx_doz::kVxOk;
    if (!other.m_package)
        return fail("cannot copy: the other wrapper holds no package");
    m_documentPath = other.m_documentPath;
    m_loadedFolder = other.m_loadedFolder;
    m_loadedVxvName = other.m_loadedVxvName;
    m_loadedViewNames = other.m_loadedViewNames;
    if (!isWorkingNameSafe())
        return fail("cannot copy: the working copy has no usable name");

    const bool existed = AFolderOps::probe(workingCopyFolder()) != AFolderOps::Kind::Missing;
    KeptPrintSettings keptByOther(other.m_package);
    const gxv::Status copied = callLibrary(*other.m_package, [&] {
        return other.m_package->SavePackageAs(m_workingFolder, m_workingName, true);
    });
    if (!copied) {
        fail("cannot copy the package into " + workingCopyFolder() + ": " + copied.reason());
        dropPartialWorkingCopy(existed);
        return vx_doz::kVxFailed;
    }
    m_workingCopyAbsent = 0;

    // The other package now refers to our copy. Pointing it back by reading its own working
    // copy (unchanged, as the copy only read it) cannot harm that copy, as writing could.
    const gxv::Status reopened = callLibrary(
        *other.m_package, [&] { return other.m_package->LoadPackage(other.getWorkingVXVPath()); });
    other.m_package->SetScratch(true);
    if (!reopened)
        return fail("cannot reopen the original working copy " + other.getWorkingVXVPath() + ": " +
                    reopened.reason());

    if (!m_package)
        m_package = std::make_unique<ViewsPackage>();
    const gxv::Status opened =
        callLibrary(*m_package, [&] { return m_package->LoadPackage(getWorkingVXVPath()); });
    m_package->SetScratch(true);
    return vx_doz::vxStatusOf(opened.prefixed("cannot open the copied package " + getWorkingVXVPath() + ": "),
                              m_lastError);
}

int AViewsPackageWrapper::createJobFile(AFilePath& target, bool fromDocument)
{
    using gxv::Status;
    if (!m_package || m_workingCopyAbsent)
        return moduleResultOf(
            Status::failure("cannot write a job file: no package has been created or loaded"), m_lastError);
    if (isFileOfDocumentPackage(target.str()))
        return moduleResultOf(Status::failure("cannot write the job file over " + target.str() +
                                              ": it is a file of the package being gathered"),
                              m_lastError);
    // Whoever unpacks the job gets the package under its own name, not the working copy's.
    AStringArray names;
    std::string folder;
    if (fromDocument && !m_documentPath.empty()) {
        folder = m_loadedFolder;
        names.Add(AString(m_loadedVxvName));
        for (const std::string& view : m_loadedViewNames)
            names.Add(AString(view));
    } else {
        folder = m_package->GetPackagePath();
        names.Add(AString(m_package->GetPackageVXVFileName()));
        for (int i = 0; i < m_package->GetNumberOfViews(); ++i)
            names.Add(AString(m_package->GetImageFileName(i)));
    }
    const int written = createVXPCompoundFile(AFilePath(folder), names, target);
    if (!written)
        fail("cannot write the job file " + target.str() + ": " + getLastVXPCompoundFileError());
    return written;
}

bool AViewsPackageWrapper::isFileOfDocumentPackage(const std::string& path) const
{
    if (m_documentPath.empty())
        return false;
    const fs::path candidate = comparable(path);
    if (candidate == comparable(m_documentPath) || candidate == comparable(m_documentPath + ".lock"))
        return true;
    for (const std::string& view : m_loadedViewNames)
        if (candidate == comparable(AFolderOps::join(m_loadedFolder, view)))
            return true;
    return false;
}

void AViewsPackageWrapper::releasePackage()
{
    m_package.reset();
    if (m_workingCopyAbsent || !isWorkingNameSafe())
        return;
    if (const gxv::Status removed = AFolderOps::removeTree(workingCopyFolder()))
        m_workingCopyAbsent = 1;
    else
        m_lastError = removed.reason();
}

void AViewsPackageWrapper::restoreWorkingPackage()
{
    auto package = std::make_unique<ViewsPackage>();
    package->SetScratch(true);
    const gxv::Status reopened =
        callLibrary(*package, [&] { return package->LoadPackage(getWorkingVXVPath()); });
    if (reopened) {
        m_package = std::move(package);
        return;
    }
    m_lastError += "; the working copy " + getWorkingVXVPath() + " cannot be reopened: " + reopened.reason();
    if (!m_package)
        m_package = std::move(package);
}

VxStatus AViewsPackageWrapper::savePackage()
{
    if (m_documentPath.empty())
        return fail("the package has never been loaded or saved, so it has no place to be saved to");
    return savePackageAs(m_documentPath);
}

VxStatus AViewsPackageWrapper::savePackageCopyAs(const std::string& path)
{
    std::string documentPath = m_documentPath;
    std::string loadedFolder = m_loadedFolder;
    std::string loadedVxvName = m_loadedVxvName;
    std::vector<std::string> loadedViewNames = m_loadedViewNames;
    const VxStatus status = savePackageAs(path);
    m_documentPath = std::move(documentPath);
    m_loadedFolder = std::move(loadedFolder);
    m_loadedVxvName = std::move(loadedVxvName);
    m_loadedViewNames = std::move(loadedViewNames);
    return status;
}

VxStatus AViewsPackageWrapper::savePackageAs(const std::string& path)
{
    KeptPrintSettings kept(m_package);
    try {
        return saveTo(path);
    } catch (...) {
        // The staging folder and the moved files have been put right on the way out.
        fail("cannot save to " + path + ": " + gxv::currentExceptionReason());
    }
    restoreWorkingPackage();
    return vx_doz::kVxFailed;
}

VxStatus AViewsPackageWrapper::checkSaveTarget(const std::string& path, std::string& folder,
                                               std::string& name)
{
    if (const gxv::Status valid = APackagePathCheck::isValidTarget(path); !valid)
        return fail("cannot save the package: " + valid.reason());
    if (!m_package || m_workingCopyAbsent)
        return fail("cannot save to " + path + ": no package has been created or loaded");
    const AFilePath target(path);
    AFilePath bare(target);
    bare.stripExtension();
    name = bare.getFileName().str();
    folder = target.getFolder().str();
    if (folder.empty())
        return fail("cannot save to " + path + ": the path names no folder");
    const gxv::Expected<AFolderOps::Kind> kind = AFolderOps::examine(folder);
    if (!kind)
        return fail("cannot save to " + path + ": " + kind.reason());
    switch (*kind) {
    case AFolderOps::Kind::Missing:
        return fail("cannot save to " + path + ": the folder " + folder + " does not exist");
    case AFolderOps::Kind::File:
        return fail("cannot save to " + path + ": " + folder + " is a file, not a folder");
    case AFolderOps::Kind::Folder:
    case AFolderOps::Kind::Unknown:  // examine() fails instead
        break;
    }
    if (isInsideWorkingCopy(folder))
        return fail("cannot save to " + path + ": that folder is the package's own working " +
                    "copy, which is deleted when the package is closed");
    return vx_doz::kVxOk;
}

VxStatus AViewsPackageWrapper::saveTo(const std::string& path)
{
    std::string folder, name;
    if (checkSaveTarget(path, folder, name) != vx_doz::kVxOk)
        return vx_doz::kVxFailed;

    // Two programs saving one package take turns; the lock file sits beside the manifest.
    WinFileLock lock;
    if (const gxv::Status locked = lock.acquire(AFolderOps::join(folder, name + ".vxv.lock"), lockWaitMs());
        !locked)
        return fail("cannot save to " + path + ": " + locked.reason());

    // The library writes the new views under fresh names and then replaces the manifest by a
    // rename: the package on disk is the old one or the new one, whenever this stops.
    const gxv::Status saved =
        callLibrary(*m_package, [&] { return m_package->SavePackageInto(folder, name); });
    if (!saved) {
        fail("cannot save to " + path + ": " + saved.reason());
        restoreWorkingPackage();
        return vx_doz::kVxFailed;
    }
    // Under the lock no save of this package is running, so its staging folders are leftovers.
    APackageLeftovers::removeOldStagingFolders(folder, name);
    return adoptSavedPackage(path);
}

VxStatus AViewsPackageWrapper::adoptSavedPackage(const std::string& path)
{
    // The package object now refers to the saved files; the working copy holds the same
    // package, and reading it back points the object at it again without writing to it.
    auto working = std::make_unique<ViewsPackage>();
    working->SetScratch(true);
    const gxv::Status reopened =
        callLibrary(*working, [&] { return working->LoadPackage(getWorkingVXVPath()); });
    if (!reopened) {
        fail("the package was saved to " + path + ", but the working copy " + getWorkingVXVPath() +
             " cannot be reopened: " + reopened.reason());
        m_package.reset();  // it refers to the saved package, which edits must never reach
        restoreWorkingPackage();
        return vx_doz::kVxFailed;
    }
    m_lastError.clear();
    m_documentPath = path;
    m_loadedFolder = m_package->GetPackagePath();
    m_loadedVxvName = m_package->GetPackageVXVFileName();
    m_loadedViewNames.resize(static_cast<size_t>(m_package->GetNumberOfViews()));
    for (size_t i = 0; i < m_loadedViewNames.size(); ++i)
        m_loadedViewNames[i] = m_package->GetImageFileName(static_cast<int>(i));
    m_package = std::move(working);
    return vx_doz::kVxOk;
}
