#include "host/core/AFile.h"

#include "fault/FileGate.h"

int AFile::Open(const AFilePath& path, unsigned flags)
{
    Close();
    const char* mode = "rb";
    if (flags & kCreate)
        mode = (flags & kReadWrite) ? "w+b" : "wb";
    else if (flags & (kWrite | kReadWrite))
        mode = "r+b";
    m_file.reset(gxv_fault::gatedFopen(path.getNativePath().c_str(), mode));
    // Callers read and write in small records (a job file copies in 1 KB chunks); a larger buffer
    // than stdio's default keeps that from costing one system call every few kilobytes.
    if (m_file) {
        if (!m_buffer)
            m_buffer = std::make_unique<char[]>(kStreamBufferSize);
        std::setvbuf(m_file.get(), m_buffer.get(), _IOFBF, kStreamBufferSize);
    }
    m_path = path;
    return m_file ? 1 : 0;
}

uint64_t AFile::GetLength() const
{
    if (!m_file)
        return 0;
    FILE* f = m_file.get();
    long here = std::ftell(f);
    if (here < 0 || std::fseek(f, 0, SEEK_END) != 0)
        return 0;
    long end = std::ftell(f);
    std::fseek(f, here, SEEK_SET);
    return end < 0 ? 0 : uint64_t(end);
}

size_t AFile::Read(void* data, size_t size)
{
    return m_file ? std::fread(data, 1, size, m_file.get()) : 0;
}

size_t AFile::Write(const void* data, size_t size)
{
    return m_file ? std::fwrite(data, 1, size, m_file.get()) : 0;
}

bool AFile::Seek(uint64_t offset)
{
    return m_file && std::fseek(m_file.get(), long(offset), SEEK_SET) == 0;
}
