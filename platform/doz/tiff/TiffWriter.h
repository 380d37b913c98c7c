// A streaming TIFF writer: rows go in from top to bottom and leave strip by strip, so
// memory holds a few strips whatever the image size. Strips are compressed and written on
// other threads while the caller makes the next rows; a write that fails there fails the
// next call here. The file is written under a temporary
// name beside the target and renamed only by a successful finish(): a failure, a cancel
// or a crash never leaves a file under the target name that looks complete.
#pragma once

#include "doz/base/VxTypes.h"
#include "status/Status.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vx_doz {

class RowSource;
class StripPipeline;
class TiffHandle;
class WriteBehind;

class TiffWriter {
public:
    // LZW and Deflate strips are compressed on every core while the next ones are computed.
    enum class Compression {
        None,
        PackBits,
        Lzw,
        Deflate
    };
    // Auto switches to BigTIFF when the output could pass what classic TIFF can address.
    enum class BigTiff {
        Auto,
        Never,
        Always
    };

    TiffWriter();
    ~TiffWriter();  // an unfinished file is abandoned
    TiffWriter(const TiffWriter&) = delete;
    TiffWriter& operator=(const TiffWriter&) = delete;

    // How files opened from now on describe their colour: 4 samples as CMYK inks rather than RGB
    // plus a mask, and the ICC profile their samples are in (empty: none embedded).
    void setColour(bool cmyk, std::vector<uint8_t> iccProfile);

    // Rows given from now on have `samples` samples a pixel, and each is converted to the
    // file's samples by a converter from `make`, one for each thread that encodes strips, all
    // made when a file is opened (a converter may keep state between the rows it converts).
    using RowConverter = std::function<void(const uint8_t* in, uint8_t* out, size_t pixels)>;
    void setConversion(int samples, std::function<RowConverter()> make);
    // Starts a file of 8-bit samples: 1 (grey), 3 (RGB) or 4 (RGB plus an unassociated
    // extra sample, such as a mask, or CMYK after setColour). `dpi` > 0 sets the resolution tags in pixels an
    // inch.
    gxv::Status open(const std::string& path, int width, int height, int samplesPerPixel, double dpi = 0.0,
                     Compression compression = Compression::None, BigTiff bigTiff = BigTiff::Auto);

    // Appends the next row: width * samplesPerPixel bytes.
    gxv::Status writeRow(const uint8_t* row);

    // Writes every row of `source` (which must match the size and samples given to open). Rows
    // are computed on the calling thread straight into strip buffers that another thread
    // compresses and writes. `progress`, when given, is told each finished row on the calling
    // thread; returning false cancels the write, which then abandons the file and returns a
    // cancelled status.
    using Progress = std::function<bool(int done, int total)>;
    gxv::Status writeAll(RowSource& source, const Progress& progress = {});

    // Completes the file and moves it to the target name. Fails when rows are missing; after
    // a failed or cancelled call, returns that call's status again.
    gxv::Status finish();

    // Whether finish() puts the file on disk before its name (the default). Scratch files
    // that no crash needs to find again skip the flushes.
    void setDurable(bool durable) { durable_ = durable; }

    // Drops the partial file; the target name is left as it was.
    void abandon();

    bool isOpen() const { return handle_ != nullptr; }
    int rowsWritten() const { return nextRow_; }
    bool isBigTiff() const { return bigTiff_; }

    // Whether an image of these dimensions needs BigTIFF, however badly it compresses.
    static bool needsBigTiff(int width, int height, int samplesPerPixel,
                             Compression compression = Compression::None);

private:
    gxv::Status fail(std::string text);
    void describe(TiffHandle& handle, int width, int height, int samplesPerPixel, double dpi,
                  Compression compression) const;
    // The strip being filled, from the pipeline (started on first use); null when a write failed.
    uint8_t* stripBuffer();
    void submitStrip();
    // Ends the pipeline after a write failed on it, abandons the file and says why.
    gxv::Status writeFailed();
    // Writes one strip as it goes in the file: already compressed, unless libtiff compresses it.
    gxv::Status putStrip(uint32_t index, const uint8_t* data, size_t bytes);
    // Converts and compresses a strip for putStrip; null when putStrip takes the strip as it is.
    std::function<bool(int, uint8_t*, size_t, std::vector<uint8_t>&)> encoder();

    std::unique_ptr<TiffHandle> handle_;
    // Declared after handle_ and before pipeline_: it stops after the pipeline's writer and
    // before the handle closes.
    std::unique_ptr<WriteBehind> writeBehind_;
    std::unique_ptr<StripPipeline> pipeline_;  // declared after handle_: it stops before the handle closes
    uint8_t* strip_ = nullptr;
    std::string path_;
    std::string tempPath_;
    gxv::Status failed_;     // the failure that ended the file, for a finish() after it
    size_t rowBytes_ = 0;    // a row in the file
    size_t inRowBytes_ = 0;  // a row as given, before conversion
    int width_ = 0;
    int height_ = 0;
    int samples_ = 0;
    Compression compression_ = Compression::None;
    int rowsPerStrip_ = 0;
    int rowsInStrip_ = 0;
    int nextRow_ = 0;
    uint32_t nextStrip_ = 0;
    bool bigTiff_ = false;
    bool cmyk_ = false;
    bool durable_ = true;
    std::vector<uint8_t> icc_;
    int convertFrom_ = 0;  // samples a pixel of the rows given; 0: as in the file
    std::function<RowConverter()> makeConverter_;
    std::vector<RowConverter> converters_;         // one an encoder thread
    std::vector<std::vector<uint8_t>> converted_;  // each encoder's converted strip, to compress
};

}  // namespace vx_doz
