// AViewsPackageWrapper: the owner of one views package of the lenticular library and of a
// private working copy of it. A 3D image never edits its document's package in place: every
// change (size, frames, pixels) goes to the working copy, which lives in a folder of its own
// in the system's temporary folder and is deleted with the wrapper. The document's package
// changes only when it is saved, and a save either replaces it completely or leaves it as it
// was. The wrapper also remembers where the package was loaded from and which files it had.
//
// Results are library statuses: 0 is success, anything else failure, with the reason in
// getLastErrorText(). The wrapper shows no messages.
#pragma once

#include "doz/base/ProductionParams.h"
#include "doz/base/VxTypes.h"
#include "doz/store/ViewsPackage.h"
#include "doz/store/VxImage.h"

#include <memory>
#include <string>
#include <vector>

class AFilePath;
class AProgressReporter;
class WinFileLock;

class AViewsPackageWrapper {
public:
    using VxStatus = vx_doz::VxStatus;

    // An empty package with a fresh working location (a unique name in the system's
    // temporary folder); nothing is written until createPackage or loadPackage.
    AViewsPackageWrapper();
    // Takes over a package that the library has already written into folder\name (a
    // flattened composition); that folder becomes the working copy and goes with the wrapper.
    AViewsPackageWrapper(vx_doz::ViewsPackage* package, const std::string& folder, const std::string& name);
    // Deletes the package object and the working copy.
    ~AViewsPackageWrapper();
    // Takes over the locked temporary file that lent the adopted working copy its name; it
    // is removed with the wrapper.
    void adoptNameReservation(std::string path, std::unique_ptr<WinFileLock> lock);

    AViewsPackageWrapper(const AViewsPackageWrapper&) = delete;
    AViewsPackageWrapper& operator=(const AViewsPackageWrapper&) = delete;

    // Makes an empty package of the given pixel format as the working copy.
    VxStatus createPackage(vx_doz::ImageFormat format);
    // Rebuilds the working copy at a new size with as many views (without pixels) and the
    // same format. Refused (1) before a package exists and for a package with depth.
    VxStatus resizePackage(int width, int height);

    // One call each on the package, with its result.
    vx_doz::PackageType getPackageType() const;
    int getNumberOfViews() const;
    int getImageWidth() const;
    int getImageHeight() const;
    vx_doz::ProductionParams* getProductionParams();
    vx_doz::VxImage* getImage(int index);
    double getNearDepth() const;
    double getFarDepth() const;
    vx_doz::VxImage* createImage(int* index);
    VxStatus deleteImage(int index);
    VxStatus setSize(int width, int height);

    // The library's package object (it always refers to the working copy), for the calls
    // that take a whole package, such as interlacing. Null only inside a release.
    vx_doz::ViewsPackage* getPackage() { return m_package.get(); }

    // The .vxv path the package was last loaded from or saved to; empty for a new package.
    std::string getDocumentPath() const { return m_documentPath; }
    // The package's folder, .vxv name and view file names as they were at that path.
    std::string getLoadedFolder() const { return m_loadedFolder; }
    std::string getVXVFileName() const { return m_loadedVxvName; }
    // Empty for an index outside the loaded views.
    std::string getImageFileName(int index) const;

    // Loads the package at path (full path of a .vxv file) and makes the working copy from
    // it. Reports progress at base, base + span/4 and base + span when progress is given.
    VxStatus loadPackage(const std::string& path, AProgressReporter* progress = nullptr, int base = 0,
                         int span = 100);
    // Records the loaded package's folder and file names, then writes the working copy from
    // it; from then on the package object refers to the working copy.
    VxStatus recordLoadedPackage();
    // Makes this wrapper's working copy a copy of other's package, with other's remembered
    // origin. Each keeps its own working copy afterwards.
    VxStatus copyFrom(AViewsPackageWrapper& other);

    // Writes the job compound file of the package (its .vxv file, then its view files) to
    // target. Returns 1 when written, 0 on failure; a target that is a file of the document's
    // package is refused. With fromDocument, and a document package to read, the files are
    // gathered from the document's own package under their own names (the caller vouches that
    // it holds what the working copy holds); otherwise from the working copy.
    int createJobFile(AFilePath& target, bool fromDocument = false);

    // Deletes the package object and, when it is the wrapper's own, the working copy.
    void releasePackage();

    // Saves the working copy over the document's package; 1 without a document path.
    VxStatus savePackage();
    // Saves the working copy as the package at path (the .vxv file; its folder must exist,
    // and may hold other packages): the .vxv and the view files, named after the package,
    // go directly into that folder, and the wrapper then refers to path. A kill at any
    // instant leaves the old package or the new one; on failure the folder is as it was.
    // A second program saving the same package waits for the first, for a bounded time.
    VxStatus savePackageAs(const std::string& path);
    // Like savePackageAs, but the wrapper keeps referring to the old document path.
    VxStatus savePackageCopyAs(const std::string& path);

    // What the last failing operation failed at, and where.
    const std::string& getLastErrorText() const { return m_lastError; }

    // The working copy's place: its parent folder, its package name, and its .vxv path.
    const std::string& getWorkingFolder() const { return m_workingFolder; }
    const std::string& getWorkingName() const { return m_workingName; }
    std::string getWorkingVXVPath() const;
    // Whether the working copy has been written (and so will be deleted with the wrapper).
    bool hasWorkingCopy() const { return m_workingCopyAbsent == 0; }

private:
    VxStatus fail(const std::string& text);
    std::string workingCopyFolder() const;
    bool isWorkingNameSafe() const;
    bool isInsideWorkingCopy(const std::string& folder) const;
    // Removes a working copy folder that a failed library call left behind when none was
    // there before it.
    void dropPartialWorkingCopy(bool existedBefore);
    // Points the package object at the working copy again after a save that failed.
    void restoreWorkingPackage();
    // The steps of savePackageAs, which turns exceptions out of them into failures.
    VxStatus saveTo(const std::string& path);
    // Whether path is the document package's manifest, lock file or one of its view files.
    bool isFileOfDocumentPackage(const std::string& path) const;
    // The save's target checked: a valid path in an existing folder that is not the working
    // copy; its folder and package name. Failure with the reason recorded.
    VxStatus checkSaveTarget(const std::string& path, std::string& folder, std::string& name);
    // After the library saved to path: the wrapper refers to path and the object to the
    // working copy again.
    VxStatus adoptSavedPackage(const std::string& path);

    std::unique_ptr<vx_doz::ViewsPackage> m_package;
    std::string m_workingFolder;
    std::string m_workingName;
    std::string m_documentPath;
    std::string m_loadedFolder;
    std::string m_loadedVxvName;
    std::vector<std::string> m_loadedViewNames;
    int m_workingCopyAbsent = 1;

    // The empty temporary file whose name gave the working name; kept while the wrapper
    // lives so that no other wrapper or process is handed the same name.
    std::string m_nameReservation;
    std::unique_ptr<WinFileLock> m_reservationLock;
    std::string m_lastError;
};
