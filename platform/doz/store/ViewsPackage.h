// A views package on disk: folder F/N holding the manifest N.vxv and one TIFF file per
// view. Every change of structure (size, views added or removed, a view written) rewrites
// the manifest at once, atomically; the production parameters are written with it.
//
// Folders may be given with '/' or '\\'. Limits: 65535 pixels a side, 4096 views. Every
// failure returns a nonzero status and leaves the reason in GetLastErrorText(); no call
// lets an exception escape.
#pragma once

#include "doz/base/ProductionParams.h"
#include "doz/base/VxTypes.h"
#include "doz/store/PackageManifest.h"
#include "doz/store/VxImage.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace vx_doz {

class ViewsPackage {
public:
    ViewsPackage();
    virtual ~ViewsPackage();
    ViewsPackage(const ViewsPackage&) = delete;
    ViewsPackage& operator=(const ViewsPackage&) = delete;

    // Makes an empty plain package (type 1, size 0 x 0, no views, default production
    // parameters) in folder/name; `folder` must exist, folder/name is created if needed.
    VxStatus Create(const std::string& folder, const std::string& name, ImageFormat format);

    // Makes a package with depth (type 2) with its final size and number of views, which
    // never change afterwards; the views are then written one by one.
    VxStatus CreateWithDepth(const std::string& folder, const std::string& name, ImageFormat format,
                             int width, int height, int views, double nearDepth, double farDepth);

    // Opens the package whose manifest is at `vxvPath`. Its folder is the manifest's folder
    // and its name the manifest's name without extension. Every view file is checked
    // (present, size, format, not truncated); on failure the object is unchanged.
    VxStatus LoadPackage(const std::string& vxvPath);

    // Writes a copy of the package to folder/name (view files and manifest; the manifest
    // last, so an interrupted copy never loads) and from then on refers to the copy. View
    // files are linked where the file system allows (they are never written in place), so
    // the copy costs a few names a view, not its bytes. A `scratch` copy (a private working
    // copy that no crash needs to find again) is never flushed to disk, then or later.
    VxStatus SavePackageAs(const std::string& folder, const std::string& name, bool scratch = false);

    // Writes the package as folder/name.vxv with its view files directly in `folder` (which
    // must exist and may hold other packages), and from then on refers to it. The save is
    // atomic: the views go to names of a new generation that no file has yet and are flushed,
    // then the manifest is replaced by a rename, the one instant at which the package changes,
    // and the folder is flushed. Only then are this package's files that no manifest names
    // any more removed (its older generation, leftovers of a save that was killed). A failure
    // before the rename leaves the folder as it was. Callers serialise saves of one package.
    VxStatus SavePackageInto(const std::string& folder, const std::string& name);

    // Sets the views' pixel size. Refused for a package with depth, and once a view holds
    // pixels of another size.
    VxStatus SetSize(int width, int height);

    // Appends a view without pixels and returns it (owned by the package) with its index in
    // `*index`; null on failure. Refused for a package with depth.
    VxImage* CreateImage(int* index);

    // Removes view `index` and its file; later views move down by one. Refused for a
    // package with depth.
    VxStatus DeleteImage(int index);

    // View `index`, owned by the package; null when out of range.
    VxImage* GetImage(int index);

    int GetNumberOfViews() const;
    int GetImageWidth() const;
    int GetImageHeight() const;
    PackageType GetPackageType() const;
    ImageFormat GetImageFormat() const;
    double GetNearDepth() const;
    double GetFarDepth() const;

    // The package's print settings, owned by the package; saved with the manifest.
    ProductionParams* GetProductionParams();

    // The package folder, the manifest's bare file name ("N.vxv"), and the bare file name of
    // view i ("" when out of range).
    std::string GetPackagePath() const;
    std::string GetPackageVXVFileName() const;
    std::string GetImageFileName(int index) const;

    // Whether writes into the package's own folder skip the flushes to disk: set for a
    // private working copy, whose files go with the program.
    void SetScratch(bool scratch) { scratch_ = scratch; }
    bool IsScratch() const { return scratch_; }

    // Whether Create, CreateWithDepth or LoadPackage has succeeded.
    bool IsOpen() const { return open_; }

    const std::string& GetLastErrorText() const { return error_; }

private:
    friend class VxImage;

    // Inside, calls carry their failure in a Status; the public calls above turn it into
    // their VxStatus and last-error text.
    gxv::Status makePackage(const std::string& folder, const std::string& name, PackageManifest m);
    gxv::Status requireOpen(const char* action);
    gxv::Status requirePlain(const char* action);
    gxv::Status requireSavable();
    gxv::Status resolveTarget(const std::string& folder, const std::string& name,
                              std::filesystem::path& target);
    gxv::Status checkViewFiles(const std::filesystem::path& folder, const PackageManifest& m);
    gxv::Status copyViewsTo(const std::filesystem::path& target, bool durable);
    gxv::Status writeGeneration(const std::filesystem::path& target, const std::string& name, int generation,
                                PackageManifest& written);
    gxv::Status writeManifest();
    gxv::Status recordViewWritten(int index);
    std::string freshViewName() const;
    void adoptViews();
    void releaseViews();

    std::filesystem::path folder_;
    std::string name_;
    PackageManifest manifest_;
    std::vector<std::unique_ptr<VxImage>> images_;
    std::string error_;
    bool open_ = false;
    bool scratch_ = false;
};

}  // namespace vx_doz
