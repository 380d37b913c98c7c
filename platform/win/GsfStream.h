// GsfStream: IStream over one stream element of a CompoundFileWriter.
#pragma once

#include "win/CompoundFileWriter.h"
#include "win/StructuredStorage.h"

#include <atomic>
#include <memory>

class GsfStream final : public IStream {
public:
    // Takes one reference for the caller.
    GsfStream(std::shared_ptr<CompoundFileWriter> file, int element);

    HRESULT Write(const void* data, ULONG size, ULONG* written) override;
    HRESULT Commit(DWORD flags) override;
    ULONG AddRef() override;
    ULONG Release() override;

private:
    ~GsfStream() override = default;

    std::shared_ptr<CompoundFileWriter> m_file;
    int m_element;
    std::atomic<ULONG> m_references{1};
};
