// VXPStorageStream: an archive stream over one stream of a structured-storage file, so that the
// host's archive writes the streams of a job file. Small archive writes are gathered in a buffer
// of kBufferSize bytes and handed to the storage in large pieces; memory use stays at that one
// buffer however much is written. Write-only: job files are not read back by this module.
#pragma once

#include "jobfile/VXPComRef.h"

#include "host/core/AArchiveStream.h"
#include "win/StructuredStorage.h"

#include <cstdint>
#include <string>
#include <vector>

class VXPStorageStream : public AArchiveStream {
public:
    static constexpr std::size_t kBufferSize = 4096;

    // Takes over one reference to stream, released when this object goes away. Bytes not yet
    // flushed then are dropped: AArchive::detachStream flushes before handing the stream back.
    explicit VXPStorageStream(IStream* stream);

    // A factory for AArchive::createStream that creates each stream new in storage (which
    // must outlive the factory's use). The archive's mode value is the host's and is accepted as
    // given; the stream itself is always created for exclusive writing, as a job file needs.
    static AArchiveStreamFactory factoryIn(IStorage* storage);

    size_t read(void* data, size_t size) override;
    bool write(const void* data, size_t size) override;
    bool flush() override;
    std::string lastError() const override { return m_error; }

private:
    bool writeThrough(const void* data, size_t size);

    VXPComRef<IStream> m_stream;
    std::vector<std::uint8_t> m_buffer;
    std::string m_error;
};
