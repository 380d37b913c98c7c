// AVXImageArchive: a 3D image's record in a host document. The document holds no pixels: only
// the path of the package and the depth, then the figure part. Saving the document is when the
// user decides whether a changed package goes to disk; opening it looks for the package where it
// was, then beside the document (a folder moved with its packages), then asks the user through
// the questions the user-facing layer installed.
//
// A record is always complete, so a document that goes on being written stays readable. An image
// whose package could not be found keeps referring to the stored path, so saving the document
// again does not drop it; only an image that never had a package to refer to writes no record,
// and the archive stores a null object in its place.
#pragma once

#include "host/core/AFilePath.h"
#include "status/Status.h"

class AArchive;
class AProgressReporter;
class AVXImage;

class AVXImageArchive {
public:
    explicit AVXImageArchive(AVXImage& image) : m_image(image) {}

    // The package's part of the record, written or read: 1 done, 0 when the package was not
    // saved, found or loaded (the record is complete all the same), -1 when there is nothing to
    // write or the record read is damaged.
    int exchange(AArchive& ar);

private:
    // A loaded image's package as its document is saved: a package never saved is offered a
    // file name, a changed one is offered to be written. The path the record keeps.
    AFilePath savePackageWithDocument();
    // Reads the record's package and loads it; false when it was not found or not loaded.
    int read(AArchive& ar);
    // 1 when status is success; else 0, with the reason kept as the image's last error and told
    // the user unless the work was stopped.
    int told(const gxv::Status& status, AProgressReporter& progress, unsigned id, const char* detail);

    AVXImage& m_image;
};
