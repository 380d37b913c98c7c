// AFileStream: an archive stream over a file on disk, owned for the stream's lifetime.
#pragma once

#include "host/core/AArchiveStream.h"
#include "host/core/AFilePath.h"

#include <cstdio>
#include <memory>

class AFileStream : public AArchiveStream {
public:
    enum class Mode {
        Read,
        Write
    };

    // Opens path for reading, or creates (replacing) it for writing; a failure with the reason
    // when the file cannot be opened.
    static gxv::Expected<std::unique_ptr<AFileStream>> open(const AFilePath& path, Mode mode);

    size_t read(void* data, size_t size) override;
    bool write(const void* data, size_t size) override;
    bool flush() override;
    int64_t remaining() const override;
    std::string lastError() const override { return m_error; }

    // Flushes and closes the file; false when the last bytes could not be written.
    bool close();

private:
    struct Closer {
        void operator()(FILE* f) const
        {
            if (f)
                std::fclose(f);
        }
    };
    AFileStream() = default;

    std::unique_ptr<FILE, Closer> m_file;
    std::string m_path;
    std::string m_error;
    int64_t m_size = 0;
    int64_t m_position = 0;
    bool m_writing = false;
};
