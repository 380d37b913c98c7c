/*
 * Implements IStorage over one element of a shared CompoundFileWriter. Creating a child checks the
 * reserved words, the name and the mode, then asks the fault injector, then has the writer add the
 * element under its UTF-8 name, with the case-folded name used to find duplicates. The result is a
 * new GsfStorage or GsfStream that shares the writer. Commit, Revert and the last Release only
 * finish the writer on the root.
 */
#include "win/GsfStorage.h"

#include "win/GsfStream.h"
#include "win/WinFaultInjector.h"
#include "win/WinText.h"

#include <cwctype>
#include <string>

namespace {

// Element names hold at most 31 UTF-16 characters and none of the separators OLE reserves.
bool isValidElementName(LPCOLESTR name)
{
    if (!name || !*name)
        return false;
    // Length counts UTF-16 units, so a name of 32 units is refused.
    if (utf16Length(name) > 31)
        return false;
    // Control characters below 32 are refused as well as the separators.
    for (LPCOLESTR c = name; *c; ++c)
        if (*c == L'\\' || *c == L'/' || *c == L':' || *c == L'!' || static_cast<unsigned>(*c) < 32)
            return false;
    return true;
}

// OLE compares element names without regard to case.
std::wstring foldedName(LPCOLESTR name)
{
    std::wstring folded;
    // Each character is upper-cased on its own, so "data" and "Data" both fold to "DATA".
    for (LPCOLESTR c = name; *c; ++c)
        folded += static_cast<WCHAR>(std::towupper(static_cast<wint_t>(*c)));
    return folded;
}

std::string utf8Name(LPCOLESTR name)
{
    // With length -1 the size counts the terminator, so "Ab" gives 3 and the resize leaves 2; a
    // failed conversion gives 0, and the string ends up empty.
    const int size = WideCharToMultiByte(CP_UTF8, 0, name, -1, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(size > 0 ? size : 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, name, -1, text.data(), size, nullptr, nullptr);
    text.resize(text.size() - 1);
    return text;
}

HRESULT checkChildMode(DWORD mode)
{
    // The low two bits hold the access and bits 0x70 the share mode, which must be exactly
    // exclusive.
    const DWORD access = mode & 0x3;
    if (access != STGM_WRITE && access != STGM_READWRITE)
        return STG_E_INVALIDFLAG;
    if ((mode & 0x70) != STGM_SHARE_EXCLUSIVE)
        return STG_E_INVALIDFLAG;
    if (mode & (STGM_TRANSACTED | STGM_CONVERT | STGM_DELETEONRELEASE))
        return STG_E_INVALIDFLAG;
    return S_OK;
}

}  // namespace

GsfStorage::GsfStorage(std::shared_ptr<CompoundFileWriter> file, int element)
    : m_file(std::move(file)), m_element(element)
{}

HRESULT GsfStorage::createElement(LPCOLESTR name, DWORD mode, DWORD reserved1, DWORD reserved2,
                                  bool isStorage, int& index)
{
    if (reserved1 || reserved2)
        return STG_E_INVALIDPARAMETER;
    if (!name)
        return STG_E_INVALIDPOINTER;
    if (!isValidElementName(name))
        return STG_E_INVALIDNAME;
    if (HRESULT hr = checkChildMode(mode); FAILED(hr))
        return hr;
    const WinCall kind = isStorage ? WinCall::CreateStorage : WinCall::CreateStream;
    // Fault point for each kind of call, checked before the writer is touched.
    if (DWORD error = WinFaultInjector::instance().shouldFail(kind))
        return hresultFromWinError(error);
    // m_element is the parent index, kRoot when this is the root.
    return m_file->addElement(m_element, utf8Name(name), foldedName(name), isStorage, index);
}

HRESULT GsfStorage::CreateStorage(LPCOLESTR name, DWORD mode, DWORD reserved1, DWORD reserved2,
                                  IStorage** storage)
{
    if (!storage)
        return STG_E_INVALIDPOINTER;
    *storage = nullptr;
    int index = 0;
    if (HRESULT hr = createElement(name, mode, reserved1, reserved2, true, index); FAILED(hr))
        return hr;
    *storage = new GsfStorage(m_file, index);
    return S_OK;
}

HRESULT GsfStorage::CreateStream(LPCOLESTR name, DWORD mode, DWORD reserved1, DWORD reserved2,
                                 IStream** stream)
{
    if (!stream)
        return STG_E_INVALIDPOINTER;
    *stream = nullptr;
    int index = 0;
    if (HRESULT hr = createElement(name, mode, reserved1, reserved2, false, index); FAILED(hr))
        return hr;
    *stream = new GsfStream(m_file, index);
    return S_OK;
}

HRESULT GsfStorage::Commit(DWORD)
{
    // A finished good file reports STG_E_REVERTED, which an inner storage turns into S_OK; a real
    // failure is still passed on.
    if (m_element != CompoundFileWriter::kRoot)
        return m_file->state() == STG_E_REVERTED ? S_OK : m_file->state();
    // An injected failure is recorded first, so finish takes the removal path and returns it.
    if (DWORD error = WinFaultInjector::instance().shouldFail(WinCall::Commit))
        m_file->fail(hresultFromWinError(error));
    return m_file->finish();
}

HRESULT GsfStorage::Revert()
{
    // A failed file is finished without being put at its path.
    if (m_element == CompoundFileWriter::kRoot && m_file->state() == S_OK) {
        // STG_E_REVERTED counts as failed, so finish removes the temporary instead of renaming it;
        // a file already failed or finished is left alone.
        m_file->fail(STG_E_REVERTED);
        m_file->finish();
    }
    return S_OK;
}

ULONG GsfStorage::AddRef()
{
    return ++m_references;
}

ULONG GsfStorage::Release()
{
    const ULONG left = --m_references;
    if (left == 0) {
        // Releasing the root finishes the file as a commit would, with the result dropped; after a
        // commit, finish returns at once.
        if (m_element == CompoundFileWriter::kRoot)
            m_file->finish();
        // The writer lives on while streams or child storages still hold their own shared pointer
        // to it.
        delete this;
    }
    return left;
}
