// The colour a print is written in: the sRGB the interlacer makes, or a printer's ICC profile
// (RGB or CMYK) that every row is converted to as the file is written. Converting costs more
// than interlacing and writing together, so it is done where strips are compressed, on every
// core, with a conversion of each thread's own (a conversion remembers the rows it met last,
// so two threads cannot share one).
#pragma once

#include "doz/base/ProductionParams.h"
#include "doz/tiff/TiffWriter.h"
#include "status/Expected.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ColorProfile;

namespace vx_doz {

class PrintColour {
public:
    ~PrintColour();

    // The colour `params` ask for, or why not: the printer profile cannot be read, is neither RGB
    // nor CMYK, or cannot be joined to sRGB.
    static gxv::Expected<std::unique_ptr<PrintColour>> create(const ProductionParams& params);

    bool isCmyk() const { return cmyk_; }
    int bytesPerPixel() const { return cmyk_ ? 4 : 3; }
    // The profile the print is in, to embed in the file.
    const std::vector<uint8_t>& profileBytes() const { return profile_; }

    // Has `writer` convert the sRGB rows it is given to this colour; nothing to do for sRGB.
    void convertIn(TiffWriter& writer);

private:
    PrintColour() = default;

    // A conversion of sRGB rows to the printer's profile, for one thread; null when it fails.
    TiffWriter::RowConverter makeConverter();

    std::unique_ptr<ColorProfile> srgb_;
    std::unique_ptr<ColorProfile> printer_;    // null: the print stays sRGB
    std::unique_ptr<ColorTransform> checked_;  // made by create(), until a thread takes it
    ColorTransform::Intent intent_ = ColorTransform::Intent::Perceptual;
    std::vector<uint8_t> profile_;
    bool cmyk_ = false;
};

}  // namespace vx_doz
