// AVXProductionParams: the print settings of a 3D image's package as one copyable record: how
// wide the print is, the printer's resolution, the lens pitch, the lens orientation and the
// file the interlaced image goes to. The package keeps them in its own library parameters; this
// record carries them between the image, its settings dialog and its undo history.
#pragma once

#include "doz/base/PrintOptions.h"
#include "host/core/AString.h"
#include "status/Status.h"

#include <string>

namespace vx_doz {
class ProductionParams;
}

class AVXProductionParams {
public:
    AVXProductionParams() = default;
    // A print of width inches at dpi for a lens sheet of lpi, without an output file.
    AVXProductionParams(double width, double dpi, double lpi, int rotate = 0, int horizontalFlip = 0)
        : m_width(width), m_dpi(dpi), m_lpi(lpi), m_rotate(rotate), m_horizontalFlip(horizontalFlip)
    {}

    double m_width = 20.0;         // print width, inches
    double m_dpi = 400.0;          // printer resolution, dots an inch
    double m_lpi = 20.0;           // lenses an inch of the lens sheet
    int m_rotate = 0;              // 1: the lenses run horizontally
    int m_horizontalFlip = 0;      // 1: the views follow each other the other way under a lens
    AString m_finalImageFullName;  // where the interlaced image is written
    AString m_outputProfile;       // printer ICC profile the print is converted to; empty: sRGB
    int m_renderingIntent = 0;     // ColorTransform::Intent: 0 perceptual, 1 relative, 2, 3
    // Set to 1 once the user has confirmed the settings in the interlace settings dialog.
    // Travels with the record, never reaches the library and takes no part in comparisons.
    int m_confirmedByUser = 0;
    // How each view is filtered to the lens grid.
    vx_doz::PrintFilter m_filter = vx_doz::PrintFilter::Area;
    // Lens-alignment bars around the image, and how deep each is in inches.
    vx_doz::MarkPlace m_marks = vx_doz::MarkPlace::None;
    double m_marksHeight = 0.25;
    vx_doz::PrintCompression m_compression = vx_doz::PrintCompression::None;  // of the print file

    // Writes the record into the library's parameters, which keep the numbers as the package
    // file stores them (single precision). A library that throws stops the copy where it is,
    // and the status says why.
    gxv::Status copyTo(vx_doz::ProductionParams& params) const;
    // Reads the record from the library's parameters; a library that throws leaves the fields
    // not yet read as they were, and the status says why.
    gxv::Status copyFrom(const vx_doz::ProductionParams& params);

    // Success when the library can interlace with these settings, as they will be stored (in
    // single precision): width, resolution and pitch positive and finite, and no more lenses
    // an inch than printer dots. Otherwise the failure says what is wrong.
    gxv::Status usable() const;
    // What usable() says is wrong, for the dialogs that ask again until nothing is; empty when
    // nothing is.
    std::string whyUnusable() const;

    // The print a settings dialog asks for: width, printer resolution and lens pitch, no
    // rotation, and the views flipped under horizontal lenses.
    void setPrint(double width, double dpi, double lpi, bool horizontalLenses);

    // Same print: width, resolution, pitch (and mark depth, with marks) each within 1e-5, same
    // rotation, flip, filter, marks, printer profile and intent. The output file name does not count.
    bool operator==(const AVXProductionParams& other) const;
    bool operator!=(const AVXProductionParams& other) const { return !(*this == other); }
};
