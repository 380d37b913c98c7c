// StructuredStorage: the OLE compound-file calls that the job file writer uses. StgCreateDocfile
// makes a new compound file; storages (folders) and streams (files) are created in it and
// written front to back. The bytes of the compound file are written by libgsf's OLE2 writer.
//
// What this stand-in does, and where it differs from Windows:
//   - Direct mode only. The file appears at its path when the root storage is committed (or
//     released without a commit); until then it is written under a temporary name beside it, so a
//     failed or abandoned write never leaves a half-written compound file at the path, and an
//     existing file there is replaced only by a complete one.
//   - Streams are written sequentially, one open stream at a time in the whole file: creating a
//     second stream while another is still open fails with STG_E_ACCESSDENIED.
//   - Names are at most 31 UTF-16 characters and hold none of \ / : ! (STG_E_INVALIDNAME); a name
//     already used in the same storage fails with STG_E_FILEALREADYEXISTS, even with STGM_CREATE,
//     because an element cannot be taken back once written.
//   - A failed write or close makes every later call on the file fail, and the commit reports it:
//     a file with a missing piece is never committed as good.
#pragma once

#include "win/WinTypes.h"

typedef WCHAR OLECHAR;
typedef const OLECHAR* LPCOLESTR;

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
inline constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
inline constexpr HRESULT STG_E_FILENOTFOUND = static_cast<HRESULT>(0x80030002u);
inline constexpr HRESULT STG_E_PATHNOTFOUND = static_cast<HRESULT>(0x80030003u);
inline constexpr HRESULT STG_E_ACCESSDENIED = static_cast<HRESULT>(0x80030005u);
inline constexpr HRESULT STG_E_INVALIDPOINTER = static_cast<HRESULT>(0x80030009u);
inline constexpr HRESULT STG_E_WRITEFAULT = static_cast<HRESULT>(0x8003001Du);
inline constexpr HRESULT STG_E_SHAREVIOLATION = static_cast<HRESULT>(0x80030020u);
inline constexpr HRESULT STG_E_FILEALREADYEXISTS = static_cast<HRESULT>(0x80030050u);
inline constexpr HRESULT STG_E_INVALIDPARAMETER = static_cast<HRESULT>(0x80030057u);
inline constexpr HRESULT STG_E_MEDIUMFULL = static_cast<HRESULT>(0x80030070u);
inline constexpr HRESULT STG_E_INVALIDNAME = static_cast<HRESULT>(0x800300FCu);
inline constexpr HRESULT STG_E_INVALIDFLAG = static_cast<HRESULT>(0x800300FFu);
inline constexpr HRESULT STG_E_REVERTED = static_cast<HRESULT>(0x80030102u);
inline constexpr HRESULT STG_E_CANTSAVE = static_cast<HRESULT>(0x80030103u);

inline constexpr bool SUCCEEDED(HRESULT hr)
{
    return hr >= 0;
}
inline constexpr bool FAILED(HRESULT hr)
{
    return hr < 0;
}

// Access and creation modes.
inline constexpr DWORD STGM_READ = 0x0;
inline constexpr DWORD STGM_WRITE = 0x1;
inline constexpr DWORD STGM_READWRITE = 0x2;
inline constexpr DWORD STGM_SHARE_DENY_NONE = 0x40;
inline constexpr DWORD STGM_SHARE_DENY_READ = 0x30;
inline constexpr DWORD STGM_SHARE_DENY_WRITE = 0x20;
inline constexpr DWORD STGM_SHARE_EXCLUSIVE = 0x10;
inline constexpr DWORD STGM_CREATE = 0x1000;
inline constexpr DWORD STGM_DIRECT = 0x0;
inline constexpr DWORD STGM_TRANSACTED = 0x10000;
inline constexpr DWORD STGM_CONVERT = 0x20000;
inline constexpr DWORD STGM_DELETEONRELEASE = 0x4000000;

// Commit flags; in direct mode they all mean "finish writing".
inline constexpr DWORD STGC_DEFAULT = 0;
inline constexpr DWORD STGC_OVERWRITE = 1;
inline constexpr DWORD STGC_ONLYIFCURRENT = 2;

// A stream of a compound file, written from front to back.
class IStream {
public:
    // Appends size bytes; *written (if given) receives how many were taken.
    virtual HRESULT Write(const void* data, ULONG size, ULONG* written) = 0;
    // Nothing to do in direct mode; reports a failed file.
    virtual HRESULT Commit(DWORD flags) = 0;
    virtual ULONG AddRef() = 0;
    // Drops one reference; the last one closes the stream, after which another may be created.
    virtual ULONG Release() = 0;

protected:
    virtual ~IStream() = default;
};

// A storage of a compound file: the root (the file) or a storage inside it.
class IStorage {
public:
    // Creates a storage in this one; mode must ask for write access and STGM_SHARE_EXCLUSIVE.
    virtual HRESULT CreateStorage(LPCOLESTR name, DWORD mode, DWORD reserved1, DWORD reserved2,
                                  IStorage** storage) = 0;
    // Creates a stream in this one, with the same rules as CreateStorage.
    virtual HRESULT CreateStream(LPCOLESTR name, DWORD mode, DWORD reserved1, DWORD reserved2,
                                 IStream** stream) = 0;
    // On the root: finishes the file, puts it at its path and reports whether every part of it
    // was written. Storages and streams still open are closed first. After it, the file's other
    // elements refuse further work with STG_E_REVERTED. On a storage inside: nothing to do.
    virtual HRESULT Commit(DWORD flags) = 0;
    // On the root: abandons the file; nothing is put at its path, and whatever was there before
    // stays. The file's other elements then refuse further work. On a storage inside: nothing.
    virtual HRESULT Revert() = 0;
    virtual ULONG AddRef() = 0;
    // Drops one reference; releasing the root without a commit finishes the file as a commit does.
    virtual ULONG Release() = 0;

protected:
    virtual ~IStorage() = default;
};

// Creates a compound file at path (Windows or POSIX form) and returns its root storage with one
// reference. mode must ask for write access; with STGM_CREATE an existing file is replaced (at the
// commit), without it an existing file fails with STG_E_FILEALREADYEXISTS. Transacted mode,
// conversion and delete-on-release are refused with STG_E_INVALIDFLAG.
HRESULT StgCreateDocfile(const WCHAR* path, DWORD mode, DWORD reserved, IStorage** root);
