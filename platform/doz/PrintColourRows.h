// The print's rows in the printer's colour: each sRGB row of the source is converted through
// the printer's ICC profile as the writer asks for it, so a CMYK print streams like an RGB
// one. Without a printer profile the rows pass unchanged and the print is tagged sRGB.
// Converting costs more than interlacing and writing together, so rows are converted a batch
// at a time, half of each batch on a second thread with a transform of its own (a transform
// remembers the rows it converted last, so two threads cannot share one).
#pragma once

#include "doz/ProductionParams.h"
#include "doz/RowSource.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ColorTransform;

namespace vx_doz {

class PrintColourRows : public RowSource {
public:
    ~PrintColourRows() override;

    // Rows of `source` (3 bytes a pixel, sRGB, not owned) for the profile and intent of
    // `params`; null with the reason in why when the profile cannot be read or is neither RGB
    // nor CMYK.
    static std::unique_ptr<PrintColourRows> create(RowSource& source, const ProductionParams& params,
                                                   std::string& why);

    int width() const override { return source_.width(); }
    int height() const override { return source_.height(); }
    int bytesPerPixel() const override { return cmyk_ ? 4 : 3; }
    VxStatus readRow(int y, uint8_t* out) override;

    bool isCmyk() const { return cmyk_; }
    // The profile the rows are in, to embed in the file.
    const std::vector<uint8_t>& profileBytes() const { return profile_; }

private:
    explicit PrintColourRows(RowSource& source) : source_(source) {}

    // Reads and converts the batch of rows that starts at row `first`.
    VxStatus convertBatch(int first);

    RowSource& source_;
    std::unique_ptr<ColorTransform> transform_;  // null: sRGB passes unchanged
    std::unique_ptr<ColorTransform> second_;     // the second half of each batch
    std::vector<uint8_t> profile_;
    std::vector<uint8_t> rgb_;  // the batch as read
    std::vector<uint8_t> out_;  // the batch converted
    int batchFirst_ = 0;
    int batchRows_ = 0;
    bool cmyk_ = false;
};

}  // namespace vx_doz
