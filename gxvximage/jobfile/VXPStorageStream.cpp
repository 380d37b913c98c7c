/*
 * Implements the archive stream that the job writer hands to the host's archive, over one IStream
 * of a structured-storage file. factoryIn returns a callback that creates each named stream in a
 * given storage and wraps it in a VXPStorageStream. Writes gather in m_buffer until it would
 * overflow, then flush through writeThrough, which splits the bytes into pieces the IStream
 * accepts. The first failure is kept in m_error and makes every later write or flush fail, so the
 * archive sees one consistent error through lastError.
 */
#include "jobfile/VXPStorageStream.h"

#include "jobfile/VXPWideText.h"

#include <cstdio>

namespace {

// COM requires STGM_SHARE_EXCLUSIVE for streams inside a storage, and STGM_CREATE replaces a
// stream of the same name that is already there.
constexpr DWORD kStreamMode = STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE;

std::string hresultText(const char* what, HRESULT hr)
{
    char text[96];
    std::snprintf(text, sizeof text, "%s failed (0x%08X)", what, static_cast<unsigned>(hr));
    return text;
}

}  // namespace

VXPStorageStream::VXPStorageStream(IStream* stream) : m_stream(stream)
{
    m_buffer.reserve(kBufferSize);
}

AArchiveStreamFactory VXPStorageStream::factoryIn(IStorage* storage)
{
    // The storage pointer is captured by value. The archive's mode argument is ignored.
    return [storage](const char* name, unsigned) -> gxv::Expected<std::unique_ptr<AArchiveStream>> {
        const std::wstring wide = vxpWideText(name ? name : "");
        // A null name, an empty name and a name that vxpWideText cannot convert all arrive here as
        // an empty wide string and are rejected alike.
        if (!storage || wide.empty())
            return gxv::Status::failure("no storage or no stream name");
        IStream* stream = nullptr;
        const HRESULT hr = storage->CreateStream(wide.c_str(), kStreamMode, 0, 0, &stream);
        if (FAILED(hr) || !stream)
            return gxv::Status::failure(hresultText("creating the stream", hr));
        return std::unique_ptr<AArchiveStream>(std::make_unique<VXPStorageStream>(stream));
    };
}

size_t VXPStorageStream::read(void*, size_t)
{
    // Setting m_error also makes every later write and flush return false.
    m_error = "the stream is write-only";
    return 0;
}

bool VXPStorageStream::write(const void* data, size_t size)
{
    if (!m_error.empty())
        return false;
    // With 4000 bytes buffered and kBufferSize 4096, a 96-byte write still fits (4096 <= 4096). A
    // 97-byte write goes to the flush path.
    if (m_buffer.size() + size <= kBufferSize) {
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        m_buffer.insert(m_buffer.end(), bytes, bytes + size);
        return true;
    }
    // A write larger than what the buffer still takes: empty the buffer first so the bytes keep
    // their order, then buffer the new bytes or pass a large write straight on.
    if (!flush())
        return false;
    // After the flush the buffer is empty, so a 5000-byte write goes straight to the stream, while
    // a 200-byte write starts a new buffer.
    if (size >= kBufferSize)
        return writeThrough(data, size);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    m_buffer.insert(m_buffer.end(), bytes, bytes + size);
    return true;
}

bool VXPStorageStream::flush()
{
    if (!m_error.empty())
        return false;
    if (m_buffer.empty())
        return true;
    const bool written = writeThrough(m_buffer.data(), m_buffer.size());
    // The buffer is cleared even when the write failed. The failure stays in m_error, so the
    // dropped bytes are never retried.
    m_buffer.clear();
    return written;
}

bool VXPStorageStream::writeThrough(const void* data, size_t size)
{
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    while (size > 0) {
        // IStream takes at most a ULONG per call.
        const ULONG piece = size > 0x40000000u ? 0x40000000u : static_cast<ULONG>(size);
        ULONG written = 0;
        const HRESULT hr = m_stream ? m_stream->Write(bytes, piece, &written) : E_FAIL;
        if (FAILED(hr)) {
            m_error = hresultText("writing the stream", hr);
            return false;
        }
        // A short write counts as an error rather than being retried.
        if (written != piece) {
            m_error = "the stream took fewer bytes than it was given";
            return false;
        }
        bytes += piece;
        size -= piece;
    }
    return true;
}
