// AVXImagePackage: where a 3D image's package comes from and how it goes back to disk. It makes
// the package from bitmaps, loads it from a .vxv file, copies it from another image, stores the
// frames into the working copy, and saves that in place, under a new name, as a copy or as a job
// file.
//
// A load or copy that fails leaves the image as it was; only a package that has been read
// completely replaces the one the image holds. Each call says how it went as a Status; the image
// turns that into its own answer and last-error text.
#pragma once

#include "status/Status.h"

#include <memory>
#include <string>
#include <vector>

class ABitmap;
class AFilePath;
class AObList;
class AProgressReporter;
class AVXImage;
class AViewsPackageWrapper;

class AVXImagePackage {
public:
    explicit AVXImagePackage(AVXImage& image) : m_image(image) {}

    // A new package of bitmaps (all taken over, whatever the outcome), which must all be of one
    // non-zero pixel size; a transparent first bitmap makes a package with masks.
    gxv::Status create(const AObList& bitmaps, AProgressReporter* progress);
    // The package whose .vxv file is at path, or the one wrapper holds (taken over).
    gxv::Status load(const AFilePath& path, AProgressReporter* progress, int base, int span);
    gxv::Status load(std::unique_ptr<AViewsPackageWrapper> wrapper, AProgressReporter* progress, int base,
                     int span);
    // Writes every frame into wrapper's working copy, row by row; done at once when nothing
    // changed. The reporter, when given, runs over its whole 0 to 100.
    gxv::Status store(AViewsPackageWrapper* wrapper, AProgressReporter* progress);
    gxv::Status save(AProgressReporter* progress);
    gxv::Status saveAs(const AFilePath& path, AProgressReporter* progress);
    gxv::Status saveCopyAs(const AFilePath& path, AProgressReporter* progress);
    gxv::Status saveAsVXP(AFilePath& target, AProgressReporter* progress);
    // The package and frames of other, with a working copy of the image's own.
    gxv::Status copyFrom(const AVXImage& other);
    // The frame of view i of wrapper, of the package's size, read at dpi.
    gxv::Status frameOfView(AViewsPackageWrapper& wrapper, int i, double dpi, AProgressReporter* progress,
                            int base, int span, std::unique_ptr<ABitmap>& frame);

private:
    // Drops what the image held and starts an empty package of width x height views (masked:
    // with a transparency mask), with the image's own raster.
    gxv::Status startPackage(int width, int height, bool masked);
    // Installs a loaded package and its frames (taken over) once everything has been read.
    void adopt(AViewsPackageWrapper* wrapper, std::vector<std::unique_ptr<ABitmap>>& frames);
    // Checks, before anything is written, that every frame fits the views it goes to.
    bool framesFitPackage(int format) const;
    // Brings the package's size and number of views to the frames'.
    gxv::Status fitPackageToFrames(AViewsPackageWrapper& wrapper);
    // Writes frame i into its view unless the view holds it already.
    gxv::Status storeFrame(AViewsPackageWrapper& wrapper, int i, bool masked);
    // Stores the frames of a loaded image; a failure for an image with no package.
    gxv::Status storeLoaded(AProgressReporter* progress);
    // Stores the frames, then saves the document's package when it differs from them.
    gxv::Status storeAndSave(AProgressReporter* progress);

    AVXImage& m_image;
};
