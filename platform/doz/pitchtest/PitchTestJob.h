// Writes a pitch test print: a TIFF of test strips, one per LPI value, from which a person
// holding a lens sheet over the print reads off the strip that shows no moire, and so the
// exact pitch of the lens on this printer.
//
// Units, as a print shop measures them: the printer resolution in dots per inch, the LPI in
// lenses per inch, and the strip width and height in INCHES. The default strip of 48 x 1
// inches at 600 DPI is 28800 x 600 pixels: a pitch error adds up across the sheet, so a
// strip as wide as the media shows it best.
//
// Strip i is made for LPI first + i * increment and is labelled with that value, rounded to
// the decimals the first value and the increment need ("14.95 LPI"); its lines are drawn
// at the labelled value, so what the person reads is what was printed. The layout of a
// strip, and what the midlines-only option draws, is described in PitchTestRows.h.
//
// The file is RGB, 8 bits a sample, with the printer DPI in its resolution tags, written a
// strip of rows at a time so that memory stays at a few rows whatever the print size.
//
// Usage: make one job, give it its settings (SetSettings, or the setters one by one), then
// WritePitchTestToFile(). A failed write leaves no file behind, not even a partial one, and says
// why in GetLastErrorText().
#pragma once

#include "doz/base/VxTypes.h"
#include "doz/pitchtest/PitchTestSettings.h"

#include <functional>
#include <string>

namespace vx_doz {

class PitchTestRows;

class PitchTestJob {
public:
    // Reports progress in percent (0..100) while the file is written; returning false cancels
    // the write, which then fails with no file left.
    using ProgressFn = std::function<bool(int percent)>;

    // Largest print accepted, per side and as uncompressed pixel bytes. A longer side, or a
    // strip count that adds up past these, is refused instead of filling the disk.
    static constexpr long long kMaxSidePixels = 262144;
    static constexpr long long kMaxImageBytes = 16LL << 30;

    PitchTestJob() = default;

    // Every setting at once; the setters below change one each.
    void SetSettings(PitchTestSettings settings) { settings_ = std::move(settings); }
    const PitchTestSettings& settings() const { return settings_; }

    // Path of the TIFF to write; an existing file there is replaced only on success.
    void SetOutputFileName(std::string path) { settings_.outputFile = std::move(path); }
    // Printer resolution in dots per inch; also written to the resolution tags.
    void SetPrinterDpi(float dpi) { settings_.printerDpi = dpi; }
    // LPI of the first (top) strip.
    void SetFirstLPIValue(float lpi) { settings_.firstLpi = lpi; }
    // LPI step from one strip to the next; must be positive.
    void SetIncrementValueOfLPI(float increment) { settings_.lpiIncrement = increment; }
    void SetNumberOfTestStrips(int count) { settings_.stripCount = count; }
    // Width of every strip in inches: the width of the print.
    void SetStripWidth(float inches) { settings_.stripWidth = inches; }
    // Height of one strip in inches, label band included, gap between strips excluded.
    void SetStripHeight(float inches) { settings_.stripHeight = inches; }
    // Nonzero: a thin line at each lens centre instead of a half-lens bar.
    void SetProduceOnlyMidLines(int flag) { settings_.midLinesOnly = flag != 0; }
    // Nonzero: PackBits (RLE) compression; otherwise the file is uncompressed.
    void SetBitmapRLECompress(int flag) { settings_.rleCompress = flag != 0; }

    // Optional progress and cancel hook; none means no progress and no cancellation.
    void SetProgress(ProgressFn progress) { progress_ = std::move(progress); }

    // Checks the settings and writes the file. 0 when the whole file was written; otherwise
    // nonzero, no file at the output path that was not there before, and GetLastErrorText() says why.
    VxStatus WritePitchTestToFile();

    // Why the last WritePitchTestToFile() failed; empty after a success.
    const std::string& GetLastErrorText() const { return lastError_; }

private:
    VxStatus fail(std::string why);
    // Refuses settings no pitch test can be made with, whatever their sizes.
    VxStatus checkSettings();
    // Writes rows to the output file, reporting progress; a cancel or failure leaves no file.
    VxStatus writeRows(PitchTestRows& rows);

    PitchTestSettings settings_;
    ProgressFn progress_;
    std::string lastError_;
};

}  // namespace vx_doz
