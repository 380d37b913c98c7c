/*
 * Implements the package: an open package is a folder, a name and an in-memory manifest, plus one
 * VxImage per view kept in the same order. Each public call runs through guarded, so failures and
 * exceptions become a VxStatus and the last-error text. Calls that change the manifest change it
 * in memory, rewrite the .vxv file at once with writeManifest, and restore the old values when
 * that write fails. Saving either copies views beside a new manifest (SavePackageAs) or writes a
 * new generation of view files, commits the manifest, then removes what no manifest names
 * (SavePackageInto).
 */
#include "doz/store/ViewsPackage.h"

#include "fault/FileGate.h"

#include "doz/base/PackageFiles.h"
#include "doz/store/PackageFolder.h"
#include "doz/tiff/TiffReader.h"

#include "fault/KillSwitch.h"
#include "status/Status.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <system_error>

namespace vx_doz {

namespace fs = std::filesystem;
using gxv::Status;

namespace {
// Runs a call's body so that no exception (out of memory, a filesystem error the body did
// not foresee) leaves it: it becomes a failure with its reason.
template <class Body>
Status guardedStatus(const char* action, Body&& body)
{
    try {
        return body();
    } catch (...) {
        // Any thrown value is caught, not only standard exceptions; the reason comes from
        // gxv::currentExceptionReason.
        return Status::failure(std::string(action) + " failed: " + gxv::currentExceptionReason());
    }
}

// The same for a public call: its Status becomes the VxStatus callers see, with the reason
// as the package's last-error text.
template <class Body>
VxStatus guarded(std::string& error, const char* action, Body&& body)
{
    return vxStatusOf(guardedStatus(action, std::forward<Body>(body)), error);
}

// The generation new views of a package get: the newest one its manifest already uses.
int currentGeneration(const PackageManifest& m, const std::string& name)
{
    int generation = 1;
    // Files not named like this package's views count as generation 1. With views Walk-g2-0001.tif
    // and Walk-g3-0002.tif the result is 3, and with only older-layout names it is 1.
    for (const auto& view : m.views)
        generation = std::max(generation, generationOfOwnedFile(view.fileName, name).value_or(1));
    return generation;
}
}  // namespace

ViewsPackage::ViewsPackage() = default;
ViewsPackage::~ViewsPackage() = default;

Status ViewsPackage::requireOpen(const char* action)
{
    if (open_)
        return {};
    return Status::failure(std::string("cannot ") + action + ": no package has been created or loaded");
}

// A package is saved whole: every view written through a writer must be closed first.
Status ViewsPackage::requireSavable()
{
    if (Status status = requireOpen("save the package"); !status)
        return status;
    // A view with a live writer_ blocks the save, because its pixels are not yet final in its
    // file.
    for (auto& image : images_)
        if (image->writer_)
            return Status::failure("view " + std::to_string(image->index_) +
                                   " is still being written; Close it before saving the package");
    return {};
}

Status ViewsPackage::requirePlain(const char* action)
{
    if (Status status = requireOpen(action); !status)
        return status;
    // A package with depth gets a fixed view count and size from CreateWithDepth, so calls that
    // change either are refused for it.
    if (manifest_.type == kPackageWithDepth)
        return Status::failure(std::string("cannot ") + action + " of a package with depth (" +
                               GetPackageVXVFileName() + "): its views and size are fixed");
    return {};
}

void ViewsPackage::adoptViews()
{
    // The images are rebuilt from nothing, one per manifest view, so index i of images_ matches
    // view i of the manifest.
    images_.clear();
    for (size_t i = 0; i < manifest_.views.size(); ++i)
        images_.emplace_back(new VxImage(*this, int(i)));
}

void ViewsPackage::releaseViews()
{
    for (auto& image : images_)
        image->release();
}

Status ViewsPackage::resolveTarget(const std::string& folder, const std::string& name, fs::path& target)
{
    // The name must be plain before it is joined to the folder, since it becomes both the package
    // folder and the manifest's stem.
    if (const gxv::Status plain = isPlainFileName(name); !plain)
        return Status::failure("invalid package name: " + plain.reason());
    fs::path parent = pathFromCaller(folder);
    std::error_code ec;
    // The parent must already exist; only the package's own folder is created here.
    if (parent.empty() || !fs::is_directory(parent, ec))
        return Status::failure("folder \"" + folder + "\" does not exist");
    target = parent / name;
    // An existing directory passes this check and is used as the target; an existing file of that
    // name is refused.
    if (fs::exists(target, ec) && !fs::is_directory(target, ec))
        return Status::failure(target.string() + " exists and is not a folder");
    gxv_fault::gatedCreateDirectory(target, ec);
    if (ec)
        return Status::failure("cannot create folder " + target.string() + ": " + ec.message());
    return {};
}

Status ViewsPackage::makePackage(const std::string& folder, const std::string& name, PackageManifest m)
{
    fs::path target;
    if (Status status = resolveTarget(folder, name, target); !status)
        return status;
    // The manifest is written before any member changes, so a failed create leaves the package
    // that was already open as it was.
    if (const gxv::Status written = writeFileAtomically(target / (name + ".vxv"), m.serialize()); !written)
        return written;
    images_.clear();
    folder_ = target;
    name_ = name;
    manifest_ = std::move(m);
    adoptViews();
    open_ = true;
    error_.clear();
    return {};
}

VxStatus ViewsPackage::Create(const std::string& folder, const std::string& name, ImageFormat format)
{
    return guarded(error_, "creating a package", [&]() -> Status {
        // A bytesPerPixel of 0 marks a format the store does not know.
        if (bytesPerPixel(format) == 0)
            return Status::failure("unknown image format " + std::to_string(int(format)));
        PackageManifest m;
        m.format = format;
        // A plain package starts with no views and size 0 x 0, so SetSize must come before
        // CreateImage.
        return makePackage(folder, name, std::move(m));
    });
}

VxStatus ViewsPackage::CreateWithDepth(const std::string& folder, const std::string& name, ImageFormat format,
                                       int width, int height, int views, double nearDepth, double farDepth)
{
    return guarded(error_, "creating a package with depth", [&]() -> Status {
        if (bytesPerPixel(format) == 0)
            return Status::failure("unknown image format " + std::to_string(int(format)));
        if (width < 1 || height < 1 || width > kMaxViewSide || height > kMaxViewSide)
            return Status::failure("view size " + std::to_string(width) + " x " + std::to_string(height) +
                                   " is out of range 1 to " + std::to_string(kMaxViewSide));
        if (views < 1 || views > kMaxViews)
            return Status::failure("number of views " + std::to_string(views) + " is out of range 1 to " +
                                   std::to_string(kMaxViews));
        if (!std::isfinite(nearDepth) || !std::isfinite(farDepth))
            return Status::failure("near and far depth must be finite numbers");
        PackageManifest m;
        m.type = kPackageWithDepth;
        m.format = format;
        m.width = width;
        m.height = height;
        m.nearDepth = nearDepth;
        m.farDepth = farDepth;
        // View files are named for generation 1 and marked as having no pixels; no view file is
        // written until a view is.
        for (int i = 0; i < views; ++i)
            m.views.push_back({ownedViewFileName(name, 1, i + 1), false});
        return makePackage(folder, name, std::move(m));
    });
}

Status ViewsPackage::checkViewFiles(const fs::path& folder, const PackageManifest& m)
{
    for (size_t i = 0; i < m.views.size(); ++i) {
        // A view that was never written has no file to check.
        if (!m.views[i].hasPixels)
            continue;
        TiffReader reader;
        if (const Status opened = reader.open((folder / m.views[i].fileName).string()); !opened)
            return opened.prefixed("view " + std::to_string(i) + ": ");
        // Each written view's TIFF must match the manifest's size and sample count, so a
        // mismatched file fails the load itself instead of a later read.
        if (reader.width() != m.width || reader.height() != m.height)
            return Status::failure("view " + std::to_string(i) + " (" + m.views[i].fileName + ") is " +
                                   std::to_string(reader.width()) + " x " + std::to_string(reader.height()) +
                                   " pixels but the package is " + std::to_string(m.width) + " x " +
                                   std::to_string(m.height));
        if (reader.samplesPerPixel() != bytesPerPixel(m.format))
            return Status::failure("view " + std::to_string(i) + " (" + m.views[i].fileName +
                                   ") does not have the package's pixel format");
    }
    return {};
}

VxStatus ViewsPackage::LoadPackage(const std::string& vxvPath)
{
    return guarded(error_, "loading a package", [&]() -> Status {
        fs::path manifestPath = pathFromCaller(vxvPath);
        const gxv::Expected<std::string> text = readSmallFile(manifestPath, kMaxManifestBytes);
        if (!text)
            return Status::failure("cannot load package: " + text.reason());
        gxv::Expected<PackageManifest> m = PackageManifest::parse(*text);
        if (!m)
            return Status::failure("cannot load package " + manifestPath.string() + ": " + m.reason());
        fs::path folder = manifestPath.parent_path();
        // A bare file name has an empty parent, which stands for the current folder.
        if (folder.empty())
            folder = ".";
        if (Status views = checkViewFiles(folder, *m); !views)
            return views.prefixed("cannot load package " + manifestPath.string() + ": ");
        // Members change only after the manifest and its files have all passed, so a failed load
        // keeps the package that was open before.
        images_.clear();
        folder_ = folder;
        // The package name is the manifest's stem, so Walk.vxv loads as Walk whatever its view
        // files are called.
        name_ = manifestPath.stem().string();
        manifest_ = std::move(m).value();
        adoptViews();
        open_ = true;
        error_.clear();
        return {};
    });
}

Status ViewsPackage::copyViewsTo(const fs::path& target, bool durable)
{
    for (const PackageManifest::View& view : manifest_.views) {
        if (!view.hasPixels)
            continue;
        const fs::path to = target / view.fileName;
        // Each view goes to a temporary sibling and is then renamed into place, so a file under
        // the view's own name is complete.
        const fs::path temp = temporarySibling(to);
        if (const gxv::Status linked = linkOrCopyFile(folder_ / view.fileName, temp, durable); !linked)
            return linked;
        gxv_fault::fileCallReached();
        std::error_code ec;
        gxv_fault::gatedRename(temp, to, ec);
        if (ec) {
            removeFile(temp);
            return Status::failure("cannot copy " + (folder_ / view.fileName).string() + " to " +
                                   to.string() + ": " + ec.message());
        }
    }
    return {};
}

VxStatus ViewsPackage::SavePackageAs(const std::string& folder, const std::string& name, bool scratch)
{
    return guarded(error_, "saving a package", [&]() -> Status {
        if (Status status = requireSavable(); !status)
            return status;
        fs::path target;
        if (Status status = resolveTarget(folder, name, target); !status)
            return status;
        std::error_code ec;
        fs::path manifestPath = target / (name + ".vxv");
        // With an error code, equivalent returns false on failure, so the save is then treated as
        // going to another folder.
        bool sameFolder = fs::equivalent(target, folder_, ec);
        if (!sameFolder) {
            // A manifest left from an older package would otherwise name a mix of old and new
            // view files if the copy stops half way.
            gxv_fault::gatedRemove(manifestPath, ec);
            if (ec)
                return Status::failure("cannot replace " + manifestPath.string() + ": " + ec.message());
            // Views keep their file names; they are copied only between different folders, since
            // in the same folder they are already present.
            if (Status status = copyViewsTo(target, !scratch); !status)
                return status;
        }
        // The manifest goes last, with the same durability flag the copies were given.
        if (const gxv::Status written = writeFileAtomically(manifestPath, manifest_.serialize(), !scratch);
            !written)
            return written;
        // Only after the manifest is written do the images release and the package move to the new
        // folder and name; any earlier failure keeps the old location.
        releaseViews();
        folder_ = target;
        name_ = name;
        scratch_ = scratch;
        return {};
    });
}

Status ViewsPackage::writeGeneration(const fs::path& target, const std::string& name, int generation,
                                     PackageManifest& written)
{
    // written starts as a copy of the current manifest, and only its file names change; the caller
    // decides whether to commit it.
    written = manifest_;
    std::vector<fs::path> made;
    for (size_t i = 0; i < written.views.size(); ++i) {
        PackageManifest::View& view = written.views[i];
        std::string source = view.fileName;
        // Every view gets a new name, even one without pixels, so the new manifest names no file
        // of an older generation; view 0 of Walk in generation 4 becomes Walk-g4-0001.tif.
        view.fileName = ownedViewFileName(name, generation, int(i) + 1);
        if (!isPlainFileName(view.fileName))
            return Status::failure("package name \"" + name + "\" is too long for its view files");
        if (!view.hasPixels)
            continue;
        // Linked or copied from the current folder, always with durability requested.
        if (const gxv::Status linked = linkOrCopyFile(folder_ / source, target / view.fileName, true);
            !linked) {
            // On failure the files this call made are removed, so a failed save adds no files to
            // the target folder.
            for (const fs::path& file : made)
                removeFile(file);
            return linked;
        }
        made.push_back(target / view.fileName);
    }
    return {};
}

namespace {
// A scratch copy's views that are links to the package's files (see linkOrCopyFile) would
// lead nowhere once the saved package drops its older files: they are pointed at the saved
// views instead, which hold the same pixels.
void repointLinks(const fs::path& folder, const PackageManifest& old, const fs::path& target,
                  const PackageManifest& written)
{
    // Only views that have pixels and are symbolic links in the old folder are repointed. Each new
    // link is made beside the old one and renamed over it, and on any failure the old link stays
    // as it was.
    for (size_t i = 0; i < old.views.size(); ++i) {
        const fs::path link = folder / old.views[i].fileName;
        std::error_code ec;
        if (!old.views[i].hasPixels || !fs::is_symlink(link, ec))
            continue;
        const fs::path temp = temporarySibling(link);
        // The link target is made absolute, so it does not depend on where the old folder lies.
        gxv_fault::gatedCreateSymlink(fs::absolute(target / written.views[i].fileName, ec), temp, ec);
        if (!ec)
            gxv_fault::gatedRename(temp, link, ec);
        if (ec)
            removeFile(temp);
    }
}
}  // namespace

VxStatus ViewsPackage::SavePackageInto(const std::string& folder, const std::string& name)
{
    return guarded(error_, "saving a package", [&]() -> Status {
        if (Status status = requireSavable(); !status)
            return status;
        if (const gxv::Status plain = isPlainFileName(name); !plain)
            return Status::failure("invalid package name: " + plain.reason());
        fs::path target = pathFromCaller(folder);
        std::error_code ec;
        if (target.empty() || !fs::is_directory(target, ec))
            return Status::failure("folder \"" + folder + "\" does not exist");
        const fs::path manifestPath = target / (name + ".vxv");

        // The manifest being replaced, if it can be read: its views go once the new one is in.
        std::optional<PackageManifest> previous;
        // A manifest that cannot be read or parsed leaves previous empty, so only file names of
        // this package's own layout are counted and removed afterwards.
        if (const gxv::Expected<std::string> text = readSmallFile(manifestPath, kMaxManifestBytes))
            if (gxv::Expected<PackageManifest> parsed = PackageManifest::parse(*text))
                previous = std::move(parsed).value();
        PackageManifest written;
        // The generation is above every one found in the folder or in previous, so the new view
        // names clash with no existing file; with Walk-g2 files present, the new views are written
        // as g3.
        const int generation = nextGeneration(target, name, previous ? &*previous : nullptr);
        if (Status status = writeGeneration(target, name, generation, written); !status)
            return status;
        // Writing the manifest is the commit point: if it fails, the new view files are removed
        // and the old manifest and its views are left untouched.
        if (const gxv::Status stored = writeFileAtomically(manifestPath, written.serialize()); !stored) {
            for (const auto& view : written.views)
                if (view.hasPixels)
                    removeFile(target / view.fileName);
            return stored;
        }
        releaseViews();
        // Runs while folder_ and manifest_ still describe the old location, because the links to
        // repoint live there.
        repointLinks(folder_, manifest_, target, written);
        folder_ = target;
        name_ = name;
        scratch_ = false;
        manifest_ = std::move(written);
        // Cleanup runs last, after the members point at the new files, and it cannot fail the
        // save.
        removeUnreferencedFiles(target, name, previous ? &*previous : nullptr);
        return {};
    });
}

Status ViewsPackage::writeManifest()
{
    // Every change to the views or the size is persisted here; a scratch package writes without
    // durability.
    return writeFileAtomically(folder_ / (name_ + ".vxv"), manifest_.serialize(), !scratch_);
}

Status ViewsPackage::recordViewWritten(int index)
{
    return guardedStatus("recording a written view", [&]() -> Status {
        manifest_.views[size_t(index)].hasPixels = true;
        return writeManifest();
    });
}

VxStatus ViewsPackage::SetSize(int width, int height)
{
    return guarded(error_, "setting the package size", [&]() -> Status {
        // Setting the same size on an open package succeeds with no checks and no write, so even a
        // package with depth, or one holding pixels, accepts its own size.
        if (manifest_.width == width && manifest_.height == height && open_)
            return {};
        if (Status status = requirePlain("change the size"); !status)
            return status;
        if (width < 1 || height < 1 || width > kMaxViewSide || height > kMaxViewSide)
            return Status::failure("view size " + std::to_string(width) + " x " + std::to_string(height) +
                                   " is out of range 1 to " + std::to_string(kMaxViewSide));
        // Once any view holds pixels the size is fixed, since its written TIFF already has the old
        // size.
        for (const auto& view : manifest_.views)
            if (view.hasPixels)
                return Status::failure("cannot change the size of " + GetPackageVXVFileName() +
                                       ": its views already hold pixels");
        int oldWidth = manifest_.width, oldHeight = manifest_.height;
        manifest_.width = width;
        manifest_.height = height;
        // On a failed write the old size is restored, so memory matches the manifest on disk.
        if (Status status = writeManifest(); !status) {
            manifest_.width = oldWidth;
            manifest_.height = oldHeight;
            return status;
        }
        return {};
    });
}

std::string ViewsPackage::freshViewName() const
{
    // New views use the newest generation already in the manifest, with the lowest number not yet
    // taken there: with views -g1-0001 and -g1-0003, the next is -g1-0002. The loop ends because
    // the manifest holds finitely many names.
    const int generation = currentGeneration(manifest_, name_);
    for (int number = 1;; ++number) {
        std::string name = ownedViewFileName(name_, generation, number);
        bool taken = false;
        for (const auto& view : manifest_.views)
            taken = taken || view.fileName == name;
        if (!taken)
            return name;
    }
}

VxImage* ViewsPackage::CreateImage(int* index)
{
    const VxStatus status = guarded(error_, "adding a view", [&]() -> Status {
        if (Status status = requirePlain("add a view"); !status)
            return status;
        // Views take the package size, so a size must be set first.
        if (manifest_.width == 0 || manifest_.height == 0)
            return Status::failure("cannot add a view before the package has a size");
        if (manifest_.views.size() >= size_t(kMaxViews))
            return Status::failure("a package holds at most " + std::to_string(kMaxViews) + " views");
        // The view enters the manifest and is written before its VxImage exists; a failed write
        // removes it again.
        manifest_.views.push_back({freshViewName(), false});
        if (Status status = writeManifest(); !status) {
            manifest_.views.pop_back();
            return status;
        }
        // The new image's index is the old count, which matches its place in manifest_.views.
        images_.emplace_back(new VxImage(*this, int(images_.size())));
        return {};
    });
    // On failure the caller gets nullptr, and the reason is in the last-error text.
    if (status != kVxOk)
        return nullptr;
    if (index)
        *index = int(images_.size()) - 1;
    return images_.back().get();
}

VxStatus ViewsPackage::DeleteImage(int index)
{
    return guarded(error_, "removing a view", [&]() -> Status {
        if (Status status = requirePlain("remove a view"); !status)
            return status;
        if (index < 0 || size_t(index) >= manifest_.views.size())
            return Status::failure("no view " + std::to_string(index) + " in " + GetPackageVXVFileName());
        PackageManifest::View removed = manifest_.views[size_t(index)];
        // The view leaves the manifest first; if the write fails, it is put back at the same
        // index.
        manifest_.views.erase(manifest_.views.begin() + index);
        if (Status status = writeManifest(); !status) {
            manifest_.views.insert(manifest_.views.begin() + index, removed);
            return status;
        }
        images_.erase(images_.begin() + index);
        // Images after the removed one shift down and are renumbered to match their views;
        // removing view 1 of 4 turns views 2 and 3 into 1 and 2.
        for (size_t i = size_t(index); i < images_.size(); ++i)
            images_[i]->index_ = int(i);
        // The manifest no longer names the file, so losing it now harms nothing.
        std::error_code ec;
        // An error from this removal is ignored.
        gxv_fault::gatedRemove(folder_ / removed.fileName, ec);
        return {};
    });
}

VxImage* ViewsPackage::GetImage(int index)
{
    if (index < 0 || size_t(index) >= images_.size()) {
        // GetImage does not run through guarded, so it sets the error text itself.
        error_ = "no view " + std::to_string(index) + " in the package";
        return nullptr;
    }
    return images_[size_t(index)].get();
}

int ViewsPackage::GetNumberOfViews() const
{
    return int(manifest_.views.size());
}
int ViewsPackage::GetImageWidth() const
{
    return manifest_.width;
}
int ViewsPackage::GetImageHeight() const
{
    return manifest_.height;
}
PackageType ViewsPackage::GetPackageType() const
{
    return manifest_.type;
}
ImageFormat ViewsPackage::GetImageFormat() const
{
    return manifest_.format;
}
double ViewsPackage::GetNearDepth() const
{
    return manifest_.nearDepth;
}
double ViewsPackage::GetFarDepth() const
{
    return manifest_.farDepth;
}
ProductionParams* ViewsPackage::GetProductionParams()
{
    return &manifest_.params;
}

std::string ViewsPackage::GetPackagePath() const
{
    return folder_.string();
}

std::string ViewsPackage::GetPackageVXVFileName() const
{
    // Empty before any package has been created or loaded.
    return name_.empty() ? std::string() : name_ + ".vxv";
}

std::string ViewsPackage::GetImageFileName(int index) const
{
    // An out-of-range index gives an empty name instead of an error.
    if (index < 0 || size_t(index) >= manifest_.views.size())
        return {};
    return manifest_.views[size_t(index)].fileName;
}

}  // namespace vx_doz
