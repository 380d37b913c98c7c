/*
 * Keeps every byte in one vector: writes append at its end and never fail, and reads copy forward
 * from a cursor that only rewind moves back.
 */
#include "host/core/AByteStream.h"

#include <algorithm>
#include <cstring>

AByteStream::AByteStream(const void* data, size_t size)
{
    if (data && size)
        m_bytes.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
}

size_t AByteStream::read(void* data, size_t size)
{
    // The cursor only grows by n, so it never passes the size and this subtraction cannot wrap; at
    // the end n is 0 and nothing is copied.
    const size_t n = std::min(size, m_bytes.size() - m_readPos);
    if (n)
        std::memcpy(data, m_bytes.data() + m_readPos, n);
    m_readPos += n;
    return n;
}

bool AByteStream::write(const void* data, size_t size)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    m_bytes.insert(m_bytes.end(), bytes, bytes + size);
    return true;
}
