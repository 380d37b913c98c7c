// What a pitch test print is made of, as a print shop gives it: the printer resolution in dots
// per inch, the series of LPI values (the first strip's, the step from strip to strip, how many
// strips) and the strips' size in INCHES. One struct carries them from the command line or the
// settings dialog through the pitch test tool, which remembers them, to the job that writes the
// print; the defaults here are the ones every user starts with.
#pragma once

#include <string>

namespace vx_doz {

struct PitchTestSettings {
    std::string outputFile;  // the TIFF to write
    double printerDpi = 600.0;
    double firstLpi = 14.95;
    double lpiIncrement = 0.01;
    int stripCount = 11;
    double stripWidth = 48.0;   // the width of the print
    double stripHeight = 1.0;   // one strip, label band included, gap between strips excluded
    bool midLinesOnly = false;  // a thin line at each lens centre instead of a half-lens bar
    bool rleCompress = false;   // PackBits (RLE); otherwise uncompressed
};

}  // namespace vx_doz
