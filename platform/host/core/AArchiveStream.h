// AArchiveStream: the byte stream an AArchive reads or writes. The host provides a file stream
// (AFileStream) and a memory stream (AByteStream); other layers plug their own streams in (for
// instance a stream inside a structured-storage file) by implementing this interface and
// handing it to AArchive::createStream.
#pragma once

#include "status/Expected.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class AArchiveStream {
public:
    virtual ~AArchiveStream() = default;

    // Reads up to size bytes into data; returns how many were read. Fewer than size means the
    // end of the stream or a failure (errorText tells which).
    virtual size_t read(void* data, size_t size) = 0;
    // Writes all size bytes; false when they could not all be written.
    virtual bool write(const void* data, size_t size) = 0;
    // Pushes buffered bytes to their destination; false on failure.
    virtual bool flush() { return true; }
    // Bytes left to read, or -1 when the stream cannot tell. Readers use it to refuse lengths
    // that claim more data than there is before they allocate anything.
    virtual int64_t remaining() const { return -1; }
    // Why the last read or write failed; empty when nothing failed.
    virtual std::string lastError() const { return {}; }
};

// Makes the stream called name (with a layer-defined mode) inside some container that the
// factory knows about; a failure with the reason when it cannot.
using AArchiveStreamFactory =
    std::function<gxv::Expected<std::unique_ptr<AArchiveStream>>(const char* name, unsigned mode)>;
