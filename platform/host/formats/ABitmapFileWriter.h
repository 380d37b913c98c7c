// ABitmapFileWriter: what the host's picture writers share. A picture is written to a
// temporary file beside its target and takes the target's name only once every byte is on
// disk, so a failed or abandoned write never leaves a partial picture (nor harms an older
// file of that name). It also renders a bitmap as plain RGB at a given size, flattening a
// mask over a background colour, which previews need.
#pragma once

#include "host/core/AFilePath.h"

#include "status/Expected.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class ABitmap;

class ABitmapFileWriter {
public:
    explicit ABitmapFileWriter(const AFilePath& target);
    // Removes the temporary file unless commit succeeded.
    ~ABitmapFileWriter();
    ABitmapFileWriter(const ABitmapFileWriter&) = delete;
    ABitmapFileWriter& operator=(const ABitmapFileWriter&) = delete;

    // Creates the temporary file; a failure says "<target>: <reason>".
    gxv::Status open();
    // The stream to write to, between open and commit.
    FILE* file() const { return m_file; }
    // Flushes and closes the stream and renames the file to the target; on a failure (which
    // says why) the temporary file is removed.
    gxv::Status commit();
    const AFilePath& target() const { return m_target; }
    // The system's reason for the first write to the file that failed, or empty.
    std::string writeFailure() const;

    // The final raster of bitmap as packed RGB rows, resampled to width x height when its size
    // differs; a grey raster is spread to RGB, and a transparent bitmap's mask (or a 32-bit
    // raster's alpha) blends it over background. Pixels read from their source for this alone
    // are given back afterwards. A failure says why.
    static gxv::Status renderRgb(const ABitmap& bitmap, int width, int height, const uint8_t background[3],
                                 std::vector<uint8_t>& rgb);

private:
    void discard();
    // Creates a new temporary file beside target, remembered in m_tempPath; its descriptor, or
    // -1 with errno set.
    int createTemporary(const std::string& target);
    // Puts a stream over fd that keeps the system's reason for a failed write; takes fd.
    gxv::Status attachStream(int fd);

    AFilePath m_target;
    std::string m_tempPath;  // native path of the temporary file, empty when none
    FILE* m_file = nullptr;
    int m_fd = -1;  // under m_file, which is not a plain file stream
    int m_writeErrno = 0;
};
