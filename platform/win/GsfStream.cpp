#include "win/GsfStream.h"

#include "win/WinFaultInjector.h"

GsfStream::GsfStream(std::shared_ptr<CompoundFileWriter> file, int element)
    : m_file(std::move(file)), m_element(element)
{}

HRESULT GsfStream::Write(const void* data, ULONG size, ULONG* written)
{
    if (written)
        *written = 0;
    if (!data && size)
        return STG_E_INVALIDPOINTER;
    // A write that fails leaves a gap in the stream: the file is marked failed so that the
    // commit cannot report it as good.
    if (DWORD error = WinFaultInjector::instance().shouldFail(WinCall::StreamWrite))
        return m_file->fail(hresultFromWinError(error));
    const HRESULT hr = m_file->write(m_element, data, size);
    if (SUCCEEDED(hr) && written)
        *written = size;
    return hr;
}

HRESULT GsfStream::Commit(DWORD)
{
    return m_file->state() == STG_E_REVERTED ? S_OK : m_file->state();
}

ULONG GsfStream::AddRef()
{
    return ++m_references;
}

ULONG GsfStream::Release()
{
    const ULONG left = --m_references;
    if (left == 0) {
        m_file->closeStream(m_element);
        delete this;
    }
    return left;
}
