// Reads an 8-bit, strip-organised TIFF row by row in any order. Uncompressed strips are read
// a few rows at a time straight from the file, so a reader holds a few kilobytes whatever its
// strips' size and many views can be read side by side; compressed ones one decoded strip at
// a time. open() checks the file's layout before anything is allocated for it, so a
// damaged or hostile file fails with a reason instead of crashing or exhausting memory.
#pragma once

#include "status/Status.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vx_doz {

class TiffHandle;

class TiffReader {
public:
    TiffReader();
    ~TiffReader();
    TiffReader(const TiffReader&) = delete;
    TiffReader& operator=(const TiffReader&) = delete;

    // Opens `path` and checks that it holds one stripped image of 8-bit samples (1, 3 or 4
    // interleaved) whose strips all lie inside the file: a truncated file fails here.
    gxv::Status open(const std::string& path);
    // The same on a file open as descriptor `fd` (taken over, closed with the reader);
    // `name` names the file in messages.
    gxv::Status openDescriptor(int fd, const std::string& name);
    void close();

    int width() const { return width_; }
    int height() const { return height_; }
    int samplesPerPixel() const { return samples_; }
    size_t rowBytes() const { return size_t(width_) * size_t(samples_); }

    // Copies row y (rowBytes() bytes) into `out`; a failure names the file.
    gxv::Status read(int y, uint8_t* out);

private:
    // Closes the file: a reader that failed to open holds nothing.
    gxv::Status fail(std::string text);
    gxv::Status checkLayout(uint64_t fileSize);
    gxv::Status loadStrip(uint32_t strip);
    // Reads `rows` rows from row y on, all in y's strip, from an uncompressed file into out.
    gxv::Status readRaw(int y, int rows, uint8_t* out);

    std::unique_ptr<TiffHandle> handle_;
    std::string path_;
    // Rows read ahead: a decoded strip, or a short run of an uncompressed strip.
    std::vector<uint8_t> strip_;
    int cachedFirst_ = 0;
    int cachedRows_ = 0;
    // Uncompressed strips are read without libtiff, this many rows a call.
    bool raw_ = false;
    int rawRun_ = 1;
    int width_ = 0;
    int height_ = 0;
    int samples_ = 0;
    uint32_t rowsPerStrip_ = 0;
};

}  // namespace vx_doz
