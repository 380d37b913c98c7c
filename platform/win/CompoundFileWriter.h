// CompoundFileWriter: the one compound file behind a root storage and everything created in it.
// It owns the libgsf writer, the elements written so far and the temporary file that becomes the
// compound file at finish(). Shared by the storage and stream objects of one file; not part of
// the layer's public surface (use StructuredStorage.h).
#pragma once

#include "win/StructuredStorage.h"

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

typedef struct _GsfOutput GsfOutput;
typedef struct _GsfOutfile GsfOutfile;

// The storage result for a Windows error code (ERROR_DISK_FULL -> STG_E_MEDIUMFULL, ...).
HRESULT hresultFromWinError(DWORD error);

class CompoundFileWriter {
public:
    // The element index that stands for the root storage.
    static constexpr int kRoot = -1;

    // Starts a compound file that will be published at target; S_OK and the writer, or a failure.
    static HRESULT create(const std::filesystem::path& target, std::shared_ptr<CompoundFileWriter>& writer);
    ~CompoundFileWriter();
    CompoundFileWriter(const CompoundFileWriter&) = delete;
    CompoundFileWriter& operator=(const CompoundFileWriter&) = delete;

    // Creates a storage or stream called name (UTF-8, already checked) inside element parent;
    // index receives its element index.
    HRESULT addElement(int parent, const std::string& name, const std::wstring& foldedName, bool isStorage,
                       int& index);
    // Appends bytes to an open stream.
    HRESULT write(int stream, const void* data, std::size_t size);
    // Closes an open stream, so that the next one may be created.
    HRESULT closeStream(int stream);

    // Closes what is still open, finishes the file and publishes it at its path; on any failure
    // removes what was written instead. Repeated calls return the first result.
    HRESULT finish();
    // Marks the file as failed (the first failure is kept) and returns that failure.
    HRESULT fail(HRESULT failure);
    // S_OK while nothing failed and the file is not finished; else what later calls report.
    HRESULT state() const;

private:
    CompoundFileWriter() = default;
    struct Element {
        GsfOutput* output = nullptr;
        bool isStorage = false;
        bool closed = false;
    };
    GsfOutfile* outfileOf(int element) const;
    void discard();

    std::filesystem::path m_target;
    std::filesystem::path m_temporary;
    std::unique_ptr<char[]> m_sinkBuffer;  // outlives m_sink, which closes its FILE in our destructor
    GsfOutput* m_sink = nullptr;
    GsfOutfile* m_root = nullptr;
    std::vector<Element> m_elements;
    std::set<std::pair<int, std::wstring>> m_names;  // (parent, folded name) already used
    int m_openStream = -1;
    bool m_finished = false;
    HRESULT m_failure = S_OK;
};
