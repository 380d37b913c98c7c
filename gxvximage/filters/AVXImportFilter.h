// AVXImportFilter: the host's import of a views package. It recognises .vxv files by name,
// shows the package's first view in the file dialog's preview, and imports the package as a
// new 3D image that refers to the package where it lies on disk (nothing is copied).
#pragma once

#include "base/VxClassIdentity.h"
#include "host/formats/AImportFilter.h"

#include <cstdint>

class AVXImportFilter : public AImportFilter {
public:
    // Describes the filter to the host's file dialogs ("Vexel View Package (*.VXV)").
    AVXImportFilter();
    ~AVXImportFilter() override;

    // --- Class identity ---------------------------------------------------------------------
    // stcreateInstance: a new filter, or null when it cannot be allocated.
    VX_CLASS_IDENTITY(0, 0)
    int getVersion() const override;

    // --- The host's calls -------------------------------------------------------------------
    // Non-zero for a file name ending in ".vxv" (any case); the file is not opened.
    int isFileSupported(AFilePath& path, int flags) override;
    // Loads the package at file's path as a new 3D image moved by point; the caller owns it.
    // On failure the user is told (unless they cancelled) and null is returned.
    AObject* importFile(AFile* file, const AFPoint& point, ADocument* document) override;
    // Draws the package's first view, fitted to rect with its aspect kept, on a white device.
    // 1 when drawn; 0 (nothing drawn, nothing shown) when the package or view cannot be read.
    int getPreviewImage(ADevice* device, AFile* file, const AFRect& rect) override;
    // The file's size in whole MiB ("5M") or KiB ("12K"), at least "1K".
    AString getFileSizeText(AFile* file) override;

    // --- Pieces of the above, for callers that need the numbers -----------------------------
    // How a view of width x height pixels fits a rectangle of width x height units: scale is
    // view pixels per unit, (x, y) the fitted view's bottom-left corner from the rectangle's
    // top-left. valid is false when either size is empty.
    struct PreviewFit {
        double scale = 0.0;
        double x = 0.0;
        double y = 0.0;
        bool valid = false;
    };
    static PreviewFit fitPreview(unsigned viewWidth, unsigned viewHeight, double rectWidth,
                                 double rectHeight);
    // The size text of a file of bytes bytes.
    static AString sizeText(uint64_t bytes);
};
