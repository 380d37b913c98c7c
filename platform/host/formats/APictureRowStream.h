// APictureRowStream: a picture file's rows, read from top to bottom while the file is decoded on
// a thread of its own, so that a picture of any size costs a few rows of memory: the readers
// hand each row on as they finish it (ABitmapRowSink) and wait while the rows not yet taken
// fill the few places there are. The rows are those ABitmapFileReader makes, upright and in
// sRGB. A picture that is not stored upright (an EXIF or TIFF orientation that turns it) or
// comes in passes cannot be streamed: it is decoded whole, as the readers always have, and
// its rows are read from there.
#pragma once

#include "host/formats/ABitmapFileReader.h"
#include "work/Workers.h"

#include "status/Expected.h"

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class APictureRowStream : private ABitmapRowSink {
public:
    // Starts reading the picture at path and waits until its size is known. keepsGreyLevels
    // as ABitmapReadLimits has it. A failure says "<path>: <reason>" when it cannot be read.
    static gxv::Expected<std::unique_ptr<APictureRowStream>> open(const std::string& path,
                                                                  bool keepsGreyLevels);
    // Stops the decoding (it runs to the file's end without keeping anything) and waits for it.
    ~APictureRowStream() override;
    APictureRowStream(const APictureRowStream&) = delete;
    APictureRowStream& operator=(const APictureRowStream&) = delete;

    int width() const { return m_width; }
    int height() const { return m_height; }
    double dpiX() const { return m_dpiX; }
    double dpiY() const { return m_dpiY; }
    // 3 (R, G, B) or 2 (a 16-bit grey level, in the machine's order).
    int bytesPerPixel() const { return m_bytesPerPixel; }
    // False when the picture was decoded whole (it is not stored upright).
    bool isStreamed() const { return m_whole == nullptr; }

    // Row y into out (width() * bytesPerPixel() bytes). Rows are asked for in ascending order;
    // rows skipped are dropped. A failure says why (a damaged file, a row asked again).
    gxv::Status read(int y, uint8_t* out);

private:
    // Rows decoded ahead of the one read: enough to keep both threads busy.
    static constexpr int kRowsAhead = 16;

    APictureRowStream() = default;
    void decode(std::string path, ABitmapReadLimits limits);
    void decodeFailed(const gxv::Status& failure);

    void start(int width, int height, double dpiX, double dpiY, int bytesPerPixel) override;
    uint8_t* rowToFill(int y) override;
    void rowDone(int y) override;
    void fail(const std::string& why) override;

    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_known = false;     // size known: start() came, or the whole picture
    bool m_ended = false;     // the decoding thread is done
    bool m_stopping = false;  // the reader went: rows are no longer kept
    int m_width = 0, m_height = 0, m_bytesPerPixel = 3;
    double m_dpiX = 72, m_dpiY = 72;
    int m_done = 0;   // rows finished
    int m_taken = 0;  // rows the reader is past; their places are free
    std::vector<uint8_t> m_ring;
    std::vector<uint8_t> m_discard;
    std::unique_ptr<ABitmap> m_whole;
    std::string m_error;
    // Last: the decoder ends before the state it shares goes.
    gxv::Workers m_thread{[this](const gxv::Status& failure) { decodeFailed(failure); }};
};
