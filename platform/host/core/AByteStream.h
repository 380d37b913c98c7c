// AByteStream: an archive stream over bytes in memory. Written bytes are appended to the
// buffer; reads start at the beginning and move forward.
#pragma once

#include "host/core/AArchiveStream.h"

#include <cstdint>
#include <vector>

class AByteStream : public AArchiveStream {
public:
    AByteStream() = default;
    // A stream to read the given bytes (copied).
    AByteStream(const void* data, size_t size);
    explicit AByteStream(std::vector<uint8_t> bytes) : m_bytes(std::move(bytes)) {}

    size_t read(void* data, size_t size) override;
    bool write(const void* data, size_t size) override;
    int64_t remaining() const override { return static_cast<int64_t>(m_bytes.size() - m_readPos); }

    const std::vector<uint8_t>& bytes() const { return m_bytes; }
    // Starts reading from the beginning again.
    void rewind() { m_readPos = 0; }

private:
    std::vector<uint8_t> m_bytes;
    size_t m_readPos = 0;
};
