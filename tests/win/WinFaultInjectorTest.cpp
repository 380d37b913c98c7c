// Each kind of call can be made to fail exactly at the armed call, with the armed error, and
// without side effects; the calls before and after behave normally.
#include "support/TempFolder.h"

#include "win/StructuredStorage.h"
#include "win/WinFaultInjector.h"
#include "win/WinFileSystem.h"

#include <functional>

namespace fs = std::filesystem;

namespace {

struct InjectorReset {
    InjectorReset() { WinFaultInjector::instance().reset(); }
    ~InjectorReset() { WinFaultInjector::instance().reset(); }
};

struct CallCase {
    const char* name;
    WinCall kind;
    // Makes one call of the kind in its own fresh state; true when it succeeded.
    std::function<bool(const TempFolder&, int)> call;
};

bool oneStorageCall(const TempFolder& folder, int i, int what)
{
    IStorage* root = nullptr;
    const std::wstring path = fs::path(folder.str("job" + std::to_string(i) + ".stg")).wstring();
    if (FAILED(StgCreateDocfile(path.c_str(), STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE, 0, &root)))
        return false;
    bool ok = true;
    IStorage* storage = nullptr;
    IStream* stream = nullptr;
    constexpr DWORD mode = STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE;
    if (what == 1)
        ok = SUCCEEDED(root->CreateStorage(L"S", mode, 0, 0, &storage));
    if (what >= 2)
        ok = SUCCEEDED(root->CreateStream(L"T", mode, 0, 0, &stream));
    if (ok && what == 3)
        ok = SUCCEEDED(stream->Write("abc", 3, nullptr));
    if (stream)
        stream->Release();
    if (storage)
        storage->Release();
    const bool committed = SUCCEEDED(root->Commit(STGC_ONLYIFCURRENT));
    root->Release();
    return what == 4 ? committed : ok;
}

std::vector<CallCase> callCases()
{
    return {{"GetTempFileName", WinCall::GetTempFileName,
             [](const TempFolder& f, int) {
                 char buffer[MAX_PATH];
                 return GetTempFileNameA(f.str().c_str(), "_vx", 0, buffer) != 0;
             }},
            {"DeleteFile", WinCall::DeleteFile,
             [](const TempFolder& f, int i) {
                 f.write("d" + std::to_string(i), "x");
                 return DeleteFileA(f.str("d" + std::to_string(i)).c_str()) != FALSE;
             }},
            {"CreateDirectory", WinCall::CreateDirectory,
             [](const TempFolder& f, int i) {
                 return CreateDirectoryA(f.str("c" + std::to_string(i)).c_str(), nullptr) != FALSE;
             }},
            {"RemoveDirectory", WinCall::RemoveDirectory,
             [](const TempFolder& f, int i) {
                 fs::create_directory(f.path() / ("r" + std::to_string(i)));
                 return RemoveDirectoryA(f.str("r" + std::to_string(i)).c_str()) != FALSE;
             }},
            {"FindFirstFile", WinCall::FindFirstFile,
             [](const TempFolder& f, int) {
                 WIN32_FIND_DATAA data;
                 HANDLE h = FindFirstFileA(f.str("*.*").c_str(), &data);
                 return h != INVALID_HANDLE_VALUE && FindClose(h);
             }},
            {"FindNextFile", WinCall::FindNextFile,
             [](const TempFolder& f, int) {
                 WIN32_FIND_DATAA data;
                 HANDLE h = FindFirstFileA(f.str("*.*").c_str(), &data);
                 const bool ok = FindNextFileA(h, &data) != FALSE;  // ".." always follows "."
                 FindClose(h);
                 return ok;
             }},
            {"MoveFile", WinCall::MoveFile,
             [](const TempFolder& f, int i) {
                 f.write("m" + std::to_string(i), "x");
                 return MoveFileExA(f.str("m" + std::to_string(i)).c_str(),
                                    f.str("n" + std::to_string(i)).c_str(),
                                    MOVEFILE_REPLACE_EXISTING) != FALSE;
             }},
            {"GetFileAttributes", WinCall::GetFileAttributes,
             [](const TempFolder& f, int) {
                 return GetFileAttributesA(f.str().c_str()) != INVALID_FILE_ATTRIBUTES;
             }},
            {"Unlink", WinCall::Unlink,
             [](const TempFolder& f, int i) {
                 f.write("u" + std::to_string(i), "x");
                 return _unlink(f.str("u" + std::to_string(i)).c_str()) == 0;
             }},
            {"CreateDocfile", WinCall::CreateDocfile,
             [](const TempFolder& f, int i) { return oneStorageCall(f, i, 0); }},
            {"CreateStorage", WinCall::CreateStorage,
             [](const TempFolder& f, int i) { return oneStorageCall(f, i, 1); }},
            {"CreateStream", WinCall::CreateStream,
             [](const TempFolder& f, int i) { return oneStorageCall(f, i, 2); }},
            {"StreamWrite", WinCall::StreamWrite,
             [](const TempFolder& f, int i) { return oneStorageCall(f, i, 3); }},
            {"Commit", WinCall::Commit, [](const TempFolder& f, int i) { return oneStorageCall(f, i, 4); }},
            {"Write", WinCall::Write,
             [](const TempFolder&, int) {
                 return WinFaultInjector::instance().shouldFail(WinCall::Write) == ERROR_SUCCESS;
             }},
            {"Read", WinCall::Read, [](const TempFolder&, int) {
                 return WinFaultInjector::instance().shouldFail(WinCall::Read) == ERROR_SUCCESS;
             }}};
}

}  // namespace

TEST(WinFaultInjector, EachKindFailsOnlyAtTheArmedCall)
{
    for (const CallCase& c : callCases()) {
        SCOPED_TRACE(c.name);
        InjectorReset reset;
        TempFolder folder;
        WinFaultInjector::instance().arm(c.kind, 2, ERROR_DISK_FULL);
        EXPECT_TRUE(c.call(folder, 1));
        SetLastError(ERROR_SUCCESS);
        EXPECT_FALSE(c.call(folder, 2));
        if (c.kind < WinCall::CreateDocfile) {
            EXPECT_EQ(GetLastError(), ERROR_DISK_FULL);
        }
        EXPECT_TRUE(c.call(folder, 3));
        EXPECT_EQ(WinFaultInjector::instance().firedCount(c.kind), 1u);
        EXPECT_EQ(WinFaultInjector::instance().callCount(c.kind), 3u);
    }
}

TEST(WinFaultInjector, InjectedFailuresLeaveNoTrace)
{
    InjectorReset reset;
    TempFolder folder;
    folder.write("a", "x");
    auto& injector = WinFaultInjector::instance();
    injector.arm(WinCall::MoveFile, 1, ERROR_DISK_FULL);
    injector.arm(WinCall::DeleteFile, 1, ERROR_ACCESS_DENIED);
    injector.arm(WinCall::GetTempFileName, 1, ERROR_DISK_FULL);
    EXPECT_FALSE(MoveFileExA(folder.str("a").c_str(), folder.str("b").c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_FALSE(DeleteFileA(folder.str("a").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    char buffer[MAX_PATH];
    EXPECT_EQ(GetTempFileNameA(folder.str().c_str(), "_vx", 0, buffer), 0u);
    EXPECT_EQ(folder.read("a"), "x");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);
}

TEST(WinFaultInjector, RepeatedAndPersistentFailures)
{
    InjectorReset reset;
    auto& injector = WinFaultInjector::instance();
    injector.arm(WinCall::Write, 2, ERROR_DISK_FULL, 2);
    std::vector<DWORD> results;
    for (int i = 0; i < 5; ++i)
        results.push_back(injector.shouldFail(WinCall::Write));
    EXPECT_EQ(results, (std::vector<DWORD>{0, ERROR_DISK_FULL, ERROR_DISK_FULL, 0, 0}));

    injector.arm(WinCall::Read, 1, ERROR_READ_FAULT, 0);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(injector.shouldFail(WinCall::Read), ERROR_READ_FAULT);
    injector.reset();
    EXPECT_EQ(injector.shouldFail(WinCall::Read), ERROR_SUCCESS);
    EXPECT_EQ(injector.callCount(WinCall::Read), 1u);
}
