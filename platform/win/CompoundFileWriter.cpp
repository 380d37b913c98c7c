/*
 * Writes an OLE compound file through libgsf into a temporary file beside the target, and moves it
 * onto the target only when every element closed cleanly and the data was flushed. create checks
 * the directory, opens the temporary with a large stdio buffer and builds the libgsf sink and root
 * writer. addElement, write and closeStream then grow a flat vector of elements addressed by int
 * index, with kRoot standing for the root. fail keeps the first failure, and state makes every
 * later call return it, or STG_E_REVERTED once finished. finish and discard both close what is
 * open; only a finish without any failure renames, and every other path removes the temporary.
 */
#include "win/CompoundFileWriter.h"

#include "fault/FileGate.h"
#include "fault/DurableFiles.h"
#include "fault/OrphanedTemporaries.h"

#include <cstdio>

#include "win/WinLastError.h"

#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-output.h>
#include <gsf/gsf-utils.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// One MiB handed to setvbuf; the buffer is owned by m_sinkBuffer, which must outlive the FILE that
// uses it.
constexpr std::size_t kSinkBufferSize = 1 << 20;

void initializeGsfOnce()
{
    // libgsf must be initialised before any of its objects are made; call_once runs gsf_init once
    // per process, even when writers are created from several threads.
    static std::once_flag once;
    std::call_once(once, [] { gsf_init(); });
}

// The write failure of a libgsf output, told apart only where errno still says why.
HRESULT writeFailure()
{
    // Read first, before any other call can overwrite errno.
    const int error = errno;
    // The first failure is the cause; what fails after it only follows from it.
    if (GetLastErrorText().empty() && error != 0)
        SetLastErrorFromErrno(error);
    // Only a full disk gets its own code; every other failure, including errno 0, becomes
    // STG_E_WRITEFAULT.
    return error == ENOSPC ? STG_E_MEDIUMFULL : STG_E_WRITEFAULT;
}

fs::path temporaryNameBeside(const fs::path& target)
{
    // Shared by all writers in the process; with the pid it keeps names apart, so target a.job in
    // pid 4242 gives ".~a.job.4242.0.tmp", then ".4242.1.tmp".
    static std::atomic<unsigned> counter{0};
    std::error_code ec;
    for (;;) {
        const fs::path candidate =
            target.parent_path() / (".~" + target.filename().string() + "." + std::to_string(getpid()) + "." +
                                    std::to_string(counter.fetch_add(1)) + ".tmp");
        // symlink_status does not follow links, so even a dangling link at a candidate name makes
        // the loop try the next number.
        if (!fs::exists(fs::symlink_status(candidate, ec)))
            return candidate;
    }
}

}  // namespace

HRESULT hresultFromWinError(DWORD error)
{
    switch (error) {
    case ERROR_SUCCESS:
        return S_OK;
    case ERROR_FILE_NOT_FOUND:
        return STG_E_FILENOTFOUND;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
        return STG_E_PATHNOTFOUND;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
        return STG_E_ACCESSDENIED;
    case ERROR_SHARING_VIOLATION:
        return STG_E_SHAREVIOLATION;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return STG_E_FILEALREADYEXISTS;
    case ERROR_DISK_FULL:
        return STG_E_MEDIUMFULL;
    case ERROR_INVALID_NAME:
    case ERROR_FILENAME_EXCED_RANGE:
        return STG_E_INVALIDNAME;
    case ERROR_INVALID_PARAMETER:
        return STG_E_INVALIDPARAMETER;
    case ERROR_NOT_ENOUGH_MEMORY:
        return E_OUTOFMEMORY;
    default:
        return STG_E_WRITEFAULT;
    }
}

HRESULT CompoundFileWriter::create(const fs::path& target, std::shared_ptr<CompoundFileWriter>& writer)
{
    initializeGsfOnce();
    std::error_code ec;
    // The temporary lives in the target's directory, so the final rename stays within one
    // directory.
    if (!fs::is_directory(target.parent_path(), ec))
        return STG_E_PATHNOTFOUND;
    // A directory at the target path could not be replaced by the rename.
    if (fs::is_directory(target, ec))
        return STG_E_ACCESSDENIED;

    std::shared_ptr<CompoundFileWriter> file(new CompoundFileWriter());
    file->m_target = target;
    // Passes the same separator and prefix that temporaryNameBeside builds its names from.
    gxv_fault::removeOrphanedTemporaries(target, ".", ".~");
    file->m_temporary = temporaryNameBeside(target);
    gxv_fault::fileCallReached();
    // Written straight into our own temporary file: libgsf's own way would write into a
    // second temporary file of its own, which a killed program would leave behind unknown.
    FILE* stream = gxv_fault::gatedFopen(file->m_temporary.c_str(), "wb");
    // Any open failure is reported as STG_E_ACCESSDENIED; errno survives only as the last-error
    // text.
    if (!stream) {
        SetLastErrorFromErrno(errno);
        return STG_E_ACCESSDENIED;
    }
    // The compound file arrives in sector-sized pieces; a large buffer turns them into few writes.
    file->m_sinkBuffer = std::make_unique<char[]>(kSinkBufferSize);
    // setvbuf must come before any I/O on the stream.
    std::setvbuf(stream, file->m_sinkBuffer.get(), _IOFBF, kSinkBufferSize);
    file->m_sink = gsf_output_stdio_new_FILE(file->m_temporary.c_str(), stream, FALSE);
    // No sink owns the FILE yet, so it is closed here by hand and the temporary removed.
    if (!file->m_sink) {
        std::fclose(stream);
        gxv_fault::gatedRemove(file->m_temporary, ec);
        return STG_E_ACCESSDENIED;
    }
    file->m_root = gsf_outfile_msole_new(file->m_sink);
    // Here the sink already owns the FILE; leaving drops file, whose destructor discards the
    // writer and removes the temporary.
    if (!file->m_root)
        return STG_E_WRITEFAULT;
    writer = std::move(file);
    return S_OK;
}

CompoundFileWriter::~CompoundFileWriter()
{
    // An unfinished writer is never published: discard removes the temporary.
    if (!m_finished)
        discard();
    for (Element& element : m_elements)
        if (element.output)
            g_object_unref(element.output);
    if (m_root)
        g_object_unref(m_root);
    if (m_sink)
        g_object_unref(m_sink);
}

HRESULT CompoundFileWriter::state() const
{
    // A failure outranks being finished, so a failed file keeps reporting its own failure while a
    // finished good one reports STG_E_REVERTED.
    if (FAILED(m_failure))
        return m_failure;
    return m_finished ? STG_E_REVERTED : S_OK;
}

HRESULT CompoundFileWriter::fail(HRESULT failure)
{
    // Only the first failure is kept: after STG_E_MEDIUMFULL, a later fail(STG_E_WRITEFAULT) still
    // returns STG_E_MEDIUMFULL.
    if (SUCCEEDED(m_failure))
        m_failure = failure;
    return m_failure;
}

GsfOutfile* CompoundFileWriter::outfileOf(int element) const
{
    if (element == kRoot)
        return m_root;
    return GSF_OUTFILE(m_elements.at(static_cast<std::size_t>(element)).output);
}

HRESULT CompoundFileWriter::addElement(int parent, const std::string& name, const std::wstring& foldedName,
                                       bool isStorage, int& index)
{
    if (HRESULT hr = state(); hr != S_OK)
        return hr;
    // One open stream per file; storages may still be created while a stream is open.
    if (!isStorage && m_openStream >= 0)
        return STG_E_ACCESSDENIED;
    if (parent != kRoot && m_elements.at(static_cast<std::size_t>(parent)).closed)
        return STG_E_REVERTED;
    // Names clash per parent after folding, so "Data" and "DATA" clash in one storage, but not in
    // two different ones.
    if (!m_names.insert({parent, foldedName}).second)
        return STG_E_FILEALREADYEXISTS;

    GsfOutput* child = gsf_outfile_new_child(outfileOf(parent), name.c_str(), isStorage ? TRUE : FALSE);
    if (!child)
        return fail(STG_E_WRITEFAULT);
    m_elements.push_back(Element{child, isStorage, false});
    // Elements are never removed from the vector, so an index stays valid for the writer's whole
    // life.
    index = static_cast<int>(m_elements.size() - 1);
    if (!isStorage)
        m_openStream = index;
    return S_OK;
}

HRESULT CompoundFileWriter::write(int stream, const void* data, std::size_t size)
{
    if (HRESULT hr = state(); hr != S_OK)
        return hr;
    Element& element = m_elements.at(static_cast<std::size_t>(stream));
    if (element.closed)
        return STG_E_REVERTED;
    // An empty write succeeds after the checks without reaching libgsf.
    if (size == 0)
        return S_OK;
    if (!gsf_output_write(element.output, size, static_cast<const guint8*>(data)))
        return fail(writeFailure());
    return S_OK;
}

HRESULT CompoundFileWriter::closeStream(int stream)
{
    Element& element = m_elements.at(static_cast<std::size_t>(stream));
    // Cleared before the checks, so releasing a stream frees the open-stream slot even on a failed
    // or finished file.
    if (m_openStream == stream)
        m_openStream = -1;
    if (element.closed || m_finished)
        return state();
    // Marked closed before closing, so finish never closes this element a second time, even when
    // this close failed.
    element.closed = true;
    if (!gsf_output_close(element.output))
        return fail(writeFailure());
    return state();
}

HRESULT CompoundFileWriter::finish()
{
    if (m_finished)
        return m_failure;
    // Children first: a storage is complete only when everything in it is.
    for (auto it = m_elements.rbegin(); it != m_elements.rend(); ++it) {
        if (it->closed)
            continue;
        it->closed = true;
        if (!gsf_output_close(it->output))
            fail(writeFailure());
    }
    m_openStream = -1;
    if (!gsf_output_close(GSF_OUTPUT(m_root)))
        fail(writeFailure());
    if (!gsf_output_is_closed(m_sink) && !gsf_output_close(m_sink))
        fail(writeFailure());
    // Set before publishing, so every call from here on gets the failure or STG_E_REVERTED.
    m_finished = true;

    std::error_code ec;
    // The data is flushed before the rename, so the name is never moved onto bytes still
    // unwritten.
    if (SUCCEEDED(m_failure) && !gxv_fault::flushToDisk(m_temporary))
        fail(writeFailure());
    if (SUCCEEDED(m_failure)) {
        gxv_fault::fileCallReached();
        gxv_fault::gatedRename(m_temporary, m_target, ec);
        // A rename error is mapped to a storage code; on success the directory is flushed so the
        // rename itself is kept, and that flush's result is not checked.
        if (ec)
            fail(hresultFromWinError(winErrorFromCode(ec)));
        else
            gxv_fault::flushToDisk(m_target.parent_path());
    }
    // Any failure, including a failed rename, removes the temporary, and whatever was at the
    // target stays.
    if (FAILED(m_failure))
        gxv_fault::gatedRemove(m_temporary, ec);
    return m_failure;
}

void CompoundFileWriter::discard()
{
    // Records STG_E_REVERTED only when nothing failed before; an earlier failure stays the
    // reported one.
    fail(STG_E_REVERTED);
    m_finished = true;
    // Close results are ignored here, because the temporary is removed regardless.
    for (auto it = m_elements.rbegin(); it != m_elements.rend(); ++it)
        if (!it->closed && it->output)
            gsf_output_close(it->output);
    if (m_root)
        gsf_output_close(GSF_OUTPUT(m_root));
    if (m_sink && !gsf_output_is_closed(m_sink))
        gsf_output_close(m_sink);
    std::error_code ec;
    gxv_fault::gatedRemove(m_temporary, ec);
}
