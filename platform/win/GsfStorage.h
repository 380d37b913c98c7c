// GsfStorage: IStorage over one storage element (or the root) of a CompoundFileWriter.
#pragma once

#include "win/CompoundFileWriter.h"
#include "win/StructuredStorage.h"

#include <atomic>
#include <memory>

class GsfStorage final : public IStorage {
public:
    // Takes one reference for the caller.
    GsfStorage(std::shared_ptr<CompoundFileWriter> file, int element);

    HRESULT CreateStorage(LPCOLESTR name, DWORD mode, DWORD reserved1, DWORD reserved2,
                          IStorage** storage) override;
    HRESULT CreateStream(LPCOLESTR name, DWORD mode, DWORD reserved1, DWORD reserved2,
                         IStream** stream) override;
    HRESULT Commit(DWORD flags) override;
    HRESULT Revert() override;
    ULONG AddRef() override;
    ULONG Release() override;

private:
    // Private, so only Release may delete an instance, which must have been made with new.
    ~GsfStorage() override = default;
    HRESULT createElement(LPCOLESTR name, DWORD mode, DWORD reserved1, DWORD reserved2, bool isStorage,
                          int& index);

    // Shared with every storage and stream of the same file; the writer goes when the last of them
    // goes.
    std::shared_ptr<CompoundFileWriter> m_file;
    // kRoot for the root, otherwise an index into the writer's elements.
    int m_element;
    std::atomic<ULONG> m_references{1};
};
