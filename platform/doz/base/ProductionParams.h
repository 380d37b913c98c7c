// The print settings that travel with a package: how wide the print is, the printer's
// resolution, the lens pitch, the lens orientation, where the interlaced image goes and how
// it is made (filter, alignment marks).
// A package's parameters belong to it and are written with its manifest.
//
// Lengths and resolutions come and go as double; the package keeps them in single precision,
// as its file stores them, and this record is the one place they are narrowed. What is read back
// is exactly what the package file will hold, so a print made now and one made after the package
// is opened again are the same.
#pragma once

#include "doz/base/PrintOptions.h"
#include "color/ColorTransform.h"

#include <string>

namespace vx_doz {

class ProductionParams {
public:
    // Print width in inches (default 20).
    double GetWidthInches() const { return widthInches_; }
    void SetWidthInches(double inches) { widthInches_ = stored(inches); }

    // Printer resolution in dots an inch (default 400).
    double GetDpi() const { return dpi_; }
    void SetDpi(double dpi) { dpi_ = stored(dpi); }

    // Lenses an inch of the lens sheet (default 20).
    double GetLpi() const { return lpi_; }
    void SetLpi(double lpi) { lpi_ = stored(lpi); }

    // Lenses run horizontally: the views alternate by rows instead of columns.
    bool DoRotate() const { return rotate_; }
    void SetDoRotate(bool rotate) { rotate_ = rotate; }

    // The views follow each other in the other direction under each lens.
    bool DoHorizontalFlip() const { return horizontalFlip_; }
    void SetDoHorizontalFlip(bool flip) { horizontalFlip_ = flip; }

    // Full path of the interlaced image file (default empty).
    const std::string& GetFinalImageFullName() const { return finalImageFullName_; }
    void SetFinalImageFullName(const std::string& path) { finalImageFullName_ = path; }

    // How each view is brought to the lens grid (default: area, no moire and fast).
    PrintFilter GetFilter() const { return filter_; }
    void SetFilter(PrintFilter filter) { filter_ = filter; }

    // Lens-alignment bars around the image and how deep each is, in inches (default: none,
    // a quarter of an inch).
    MarkPlace GetMarks() const { return marks_; }
    void SetMarks(MarkPlace place) { marks_ = place; }
    double GetMarksHeight() const { return marksHeight_; }
    void SetMarksHeight(double inches) { marksHeight_ = stored(inches); }
    // How the print file is compressed (default: not at all).
    PrintCompression GetCompression() const { return compression_; }
    void SetCompression(PrintCompression compression) { compression_ = compression; }

    // The printer's ICC profile (RGB or CMYK) the print is converted to as it is written; empty
    // leaves the print in sRGB. A CMYK profile makes a CMYK print.
    const std::string& GetOutputProfilePath() const { return outputProfilePath_; }
    void SetOutputProfilePath(const std::string& path) { outputProfilePath_ = path; }

    // How colours the printer cannot print are brought into its gamut (default perceptual).
    ColorTransform::Intent GetRenderingIntent() const { return renderingIntent_; }
    void SetRenderingIntent(ColorTransform::Intent intent) { renderingIntent_ = intent; }

private:
    // The package file's precision.
    static float stored(double value) { return static_cast<float>(value); }

    float widthInches_ = 20.0f;
    float dpi_ = 400.0f;
    float lpi_ = 20.0f;
    bool rotate_ = false;
    bool horizontalFlip_ = false;
    std::string finalImageFullName_;
    PrintFilter filter_ = PrintFilter::Area;
    MarkPlace marks_ = MarkPlace::None;
    float marksHeight_ = 0.25f;
    PrintCompression compression_ = PrintCompression::None;
    std::string outputProfilePath_;
    ColorTransform::Intent renderingIntent_ = ColorTransform::Intent::Perceptual;
};

}  // namespace vx_doz
