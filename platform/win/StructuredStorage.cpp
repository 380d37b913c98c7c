/*
 * Implements StgCreateDocfile. It checks the arguments and the mode, converts the UTF-16 path to
 * UTF-8 and then to a native path, and refuses an existing file unless STGM_CREATE is given. It
 * then has CompoundFileWriter::create start the file and wraps the writer in a root GsfStorage.
 */
#include "win/StructuredStorage.h"

#include "win/CompoundFileWriter.h"
#include "win/GsfStorage.h"
#include "win/WinFaultInjector.h"
#include "win/WinLastError.h"
#include "win/WinPath.h"
#include "win/WinText.h"

#include <string>

namespace fs = std::filesystem;

HRESULT StgCreateDocfile(const WCHAR* path, DWORD mode, DWORD reserved, IStorage** root)
{
    if (!root)
        return STG_E_INVALIDPOINTER;
    *root = nullptr;
    if (!path || reserved)
        return STG_E_INVALIDPARAMETER;
    // Unlike a child's mode, any share mode is accepted here.
    const DWORD access = mode & 0x3;
    if (access != STGM_WRITE && access != STGM_READWRITE)
        return STG_E_INVALIDFLAG;
    if (mode & (STGM_TRANSACTED | STGM_CONVERT | STGM_DELETEONRELEASE))
        return STG_E_INVALIDFLAG;
    if (DWORD error = WinFaultInjector::instance().shouldFail(WinCall::CreateDocfile))
        return hresultFromWinError(error);

    const int size = WideCharToMultiByte(CP_UTF8, 0, path, -1, nullptr, 0, nullptr, nullptr);
    // The size counts the terminator; 0 means the conversion failed.
    if (size <= 0)
        return STG_E_INVALIDNAME;
    std::string text(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, path, -1, text.data(), size, nullptr, nullptr);
    const std::optional<fs::path> native = WinPath::toNative(text.c_str());
    // The reason for a refused path is read from the last error.
    if (!native)
        return hresultFromWinError(GetLastError());

    std::error_code ec;
    // symlink_status makes even a dangling link count as an existing file.
    if (!(mode & STGM_CREATE) && fs::exists(fs::symlink_status(*native, ec)))
        return STG_E_FILEALREADYEXISTS;

    std::shared_ptr<CompoundFileWriter> writer;
    if (HRESULT hr = CompoundFileWriter::create(*native, writer); FAILED(hr))
        return hr;
    *root = new GsfStorage(std::move(writer), CompoundFileWriter::kRoot);
    return S_OK;
}
