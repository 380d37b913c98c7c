// AFile: a file the host opens for an import or export filter. The filter reads or writes
// through it, or takes its path and closes it to write with its own means.
#pragma once

#include "host/core/AFilePath.h"

#include <cstdint>
#include <cstdio>
#include <memory>

class AFile {
public:
    // Open flags; read-only is 0.
    enum : unsigned {
        kRead = 0x0,
        kWrite = 0x1,
        kReadWrite = 0x2,
        kCreate = 0x100,  // create the file, or empty it when it exists
    };
    static constexpr std::size_t kStreamBufferSize = 64 * 1024;

    AFile() = default;
    ~AFile() = default;

    AFile(const AFile&) = delete;
    AFile& operator=(const AFile&) = delete;

    // Opens path; 1 on success, 0 when it cannot be opened (an existing file is not created
    // unless kCreate is given).
    int Open(const AFilePath& path, unsigned flags);
    void Close() { m_file.reset(); }
    bool isOpen() const { return m_file != nullptr; }

    const AFilePath& GetFilePath() const { return m_path; }
    // Length in bytes; 0 when the file is not open.
    uint64_t GetLength() const;
    size_t Read(void* data, size_t size);
    size_t Write(const void* data, size_t size);
    bool Seek(uint64_t offset);

private:
    struct Closer {
        void operator()(FILE* f) const
        {
            if (f)
                std::fclose(f);
        }
    };

    std::unique_ptr<char[]> m_buffer;  // declared first: the FILE is closed before it goes
    std::unique_ptr<FILE, Closer> m_file;
    AFilePath m_path;
};
