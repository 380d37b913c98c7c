#include "host/core/AFileStream.h"

#include "fault/FileGate.h"

#include "win/WinFaultInjector.h"

#include "fault/KillSwitch.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

gxv::Expected<std::unique_ptr<AFileStream>> AFileStream::open(const AFilePath& path, Mode mode)
{
    const std::string native = path.getNativePath();
    gxv_fault::fileCallReached();
    FILE* f = gxv_fault::gatedFopen(native.c_str(), mode == Mode::Read ? "rb" : "wb");
    if (!f)
        return gxv::Status::failure("cannot open " + native + ": " + std::strerror(errno));
    std::unique_ptr<AFileStream> stream(new AFileStream);
    stream->m_file.reset(f);
    stream->m_path = native;
    stream->m_writing = mode == Mode::Write;
    if (mode == Mode::Read) {
        if (std::fseek(f, 0, SEEK_END) == 0) {
            const long size = std::ftell(f);
            stream->m_size = size < 0 ? 0 : size;
        }
        std::fseek(f, 0, SEEK_SET);
    }
    return stream;
}

size_t AFileStream::read(void* data, size_t size)
{
    if (!m_file)
        return 0;
    // The same switch that fails the package calls fails a document's bytes, so the tests
    // can break a document save or open at any read or write.
    if (WinFaultInjector::instance().shouldFail(WinCall::Read) != ERROR_SUCCESS) {
        m_error = "cannot read " + m_path + ": the read failed";
        return 0;
    }
    const size_t got = std::fread(data, 1, size, m_file.get());
    m_position += static_cast<int64_t>(got);
    if (got < size && std::ferror(m_file.get()))
        m_error = "cannot read " + m_path + ": " + std::strerror(errno);
    return got;
}

bool AFileStream::write(const void* data, size_t size)
{
    if (!m_file)
        return false;
    if (WinFaultInjector::instance().shouldFail(WinCall::Write) != ERROR_SUCCESS) {
        m_error = "cannot write " + m_path + ": the write failed";
        return false;
    }
    if (std::fwrite(data, 1, size, m_file.get()) != size) {
        m_error = "cannot write " + m_path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

bool AFileStream::flush()
{
    if (!m_file)
        return true;
    if (std::fflush(m_file.get()) != 0) {
        m_error = "cannot write " + m_path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

int64_t AFileStream::remaining() const
{
    return m_size > m_position ? m_size - m_position : 0;
}

bool AFileStream::close()
{
    if (!m_file)
        return true;
    // A written file is usually renamed over an older one next; its bytes must be on disk
    // before the new name is, or a crash could leave the name on an empty file.
    bool flushed = flush();
    if (flushed && m_writing) {
        gxv_fault::fileCallReached();
        flushed = ::fsync(fileno(m_file.get())) == 0;
        if (!flushed)
            m_error = "cannot write " + m_path + ": " + std::strerror(errno);
    }
    FILE* f = m_file.release();
    if (std::fclose(f) != 0) {
        m_error = "cannot write " + m_path + ": " + std::strerror(errno);
        return false;
    }
    return flushed;
}
