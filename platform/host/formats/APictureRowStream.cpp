/*
 * The decoding thread feeds rows through the ABitmapRowSink calls (start, rowToFill, rowDone,
 * fail) into a ring of kRowsAhead rows, and read takes them out in order. Both sides share their
 * state under m_mutex and wake each other through m_changed. m_taken and m_done bound the ring:
 * the decoder may fill row y only while y - m_taken < kRowsAhead, and the reader waits until
 * m_done passes its row. A picture decoded whole never calls start; decode keeps the whole bitmap
 * instead, and read copies from it.
 */
#include "host/formats/APictureRowStream.h"

#include "host/model/ABitmap.h"
#include "pxrl/HTOBitmap.h"

#include <algorithm>
#include <cstring>

gxv::Expected<std::unique_ptr<APictureRowStream>> APictureRowStream::open(const std::string& path,
                                                                          bool keepsGreyLevels)
{
    std::unique_ptr<APictureRowStream> stream(new APictureRowStream());
    ABitmapReadLimits limits;
    limits.keepsGreyLevels = keepsGreyLevels;
    limits.rows = stream.get();
    // The thread gets a raw pointer; the destructor joins it before the stream is destroyed.
    stream->m_thread.start([stream = stream.get(), path, limits] {
        stream->decode(path, limits);
        return gxv::Status::ok();
    });
    std::unique_lock lock(stream->m_mutex);
    // Returns once start() or a whole picture gave the size, or once decoding ended without
    // either.
    stream->m_changed.wait(lock, [&] { return stream->m_known || stream->m_ended; });
    if (stream->m_known && stream->m_error.empty())
        return stream;
    const std::string why =
        stream->m_error.empty() ? path + ": the picture could not be read" : stream->m_error;
    // The mutex is released before the refused stream is destroyed, because its destructor locks
    // it and joins the thread.
    lock.unlock();
    return gxv::Status::failure(why);
}

APictureRowStream::~APictureRowStream()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    (void)m_thread.join();  // what failed is in m_error
}

void APictureRowStream::decode(std::string path, ABitmapReadLimits limits)
{
    std::string error;
    std::unique_ptr<ABitmap> whole;
    try {
        auto read = ABitmapFileReader::read(AFilePath(path.c_str()), limits);
        if (read)
            whole = std::move(*read);
        else
            error = read.reason();
    } catch (const std::exception& e) {
        // A picture kept whole to be turned upright may find no memory for its turned copy.
        error = path + ": " + e.what();
    }
    std::lock_guard lock(m_mutex);
    // A whole bitmap counts only when start() never came. A streamed picture's whole result is
    // dropped here.
    if (whole && !m_known) {
        const HTOBitmap* pixels = whole->getPixelsToRead();
        m_width = pixels->width();
        m_height = pixels->height();
        // Any depth other than 2 bytes is read as 3 (RGB).
        m_bytesPerPixel = pixels->bytesPerPixel() == 2 ? 2 : 3;
        m_dpiX = whole->getXDPI();
        m_dpiY = whole->getYDPI();
        m_whole = std::move(whole);
        m_known = true;
    }
    if (!error.empty() && m_error.empty())
        m_error = error;
    m_ended = true;
    m_changed.notify_all();
}

// What the decoder's own catch lets through still ends the picture, with its reason.
void APictureRowStream::decodeFailed(const gxv::Status& failure)
{
    std::lock_guard lock(m_mutex);
    if (m_error.empty())
        m_error = failure.reason();
    m_ended = true;
    m_changed.notify_all();
}

void APictureRowStream::start(int width, int height, double dpiX, double dpiY, int bytesPerPixel)
{
    std::lock_guard lock(m_mutex);
    m_width = width;
    m_height = height;
    m_dpiX = dpiX;
    m_dpiY = dpiY;
    m_bytesPerPixel = bytesPerPixel;
    // For example, 1000 pixels of 3 bytes give 16 places of 3000 bytes, 48000 bytes in all.
    m_ring.resize(size_t(width) * size_t(bytesPerPixel) * kRowsAhead);
    m_known = true;
    m_changed.notify_all();
}

uint8_t* APictureRowStream::rowToFill(int y)
{
    std::unique_lock lock(m_mutex);
    // With m_taken at 4, rows up to 19 may be filled; row 20 waits, since it would take row 4's
    // place. After the destructor's stop, rows go to a scratch row, so the decoder runs on to the
    // file's end.
    m_changed.wait(lock, [&] { return m_stopping || y - m_taken < kRowsAhead; });
    const size_t rowBytes = size_t(m_width) * size_t(m_bytesPerPixel);
    if (m_stopping) {
        m_discard.resize(rowBytes);
        return m_discard.data();
    }
    return m_ring.data() + size_t(y % kRowsAhead) * rowBytes;
}

void APictureRowStream::rowDone(int y)
{
    std::lock_guard lock(m_mutex);
    m_done = y + 1;
    m_changed.notify_all();
}

// The reason is kept but the stream is not ended; read stops waiting as soon as an error is set.
void APictureRowStream::fail(const std::string& why)
{
    std::lock_guard lock(m_mutex);
    if (m_error.empty())
        m_error = why;
    m_changed.notify_all();
}

gxv::Status APictureRowStream::read(int y, uint8_t* out)
{
    const size_t rowBytes = size_t(m_width) * size_t(m_bytesPerPixel);
    if (y < 0 || y >= m_height)
        return gxv::Status::failure("there is no row " + std::to_string(y) + " in the picture");
    // A whole picture is read from memory without the lock, in any order of rows.
    if (m_whole) {
        std::memcpy(out, m_whole->getPixelsToRead()->row(y), rowBytes);
        return {};
    }
    std::unique_lock lock(m_mutex);
    if (y < m_taken)
        return gxv::Status::failure("row " + std::to_string(y) + " of the picture was asked for again");
    // Rows skipped are dropped, so that the decoder may go on to the one asked for.
    m_taken = y;
    m_changed.notify_all();
    // The last row waits for the end of the file: damage found there fails the whole picture.
    const bool last = y == m_height - 1;
    m_changed.wait(lock, [&] { return (m_done > y && (!last || m_ended)) || !m_error.empty() || m_ended; });
    // The wait also ends when decoding finished short of row y, which fails here.
    if (m_done <= y || !m_error.empty())
        return gxv::Status::failure(m_error.empty() ? "the picture ends before row " + std::to_string(y)
                                                    : m_error);
    std::memcpy(out, m_ring.data() + size_t(y % kRowsAhead) * rowBytes, rowBytes);
    // Freeing row y's place lets the decoder go on to row y + kRowsAhead.
    m_taken = y + 1;
    m_changed.notify_all();
    return {};
}
