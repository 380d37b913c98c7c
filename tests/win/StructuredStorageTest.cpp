// Compound files written through the storage calls read back with libgsf's own reader, byte for
// byte, and failures leave no file (and no stray temporary) behind.
#include "support/CompoundFileReader.h"
#include "support/TempFolder.h"

#include "win/StructuredStorage.h"
#include "win/WinFaultInjector.h"

namespace fs = std::filesystem;

namespace {

// Create-or-replace, exclusive and read-write. Every create here uses this mode unless a test
// checks a refused flag.
constexpr DWORD kCreateMode = STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE;  // 0x1012

const auto wide = [](const fs::path& path) -> std::wstring { return path.wstring(); };

// Byte i is (i * 7 + i / 251) & 0xFF. The i / 251 term bumps the cycle every 251 bytes, so the
// bytes do not repeat every 256. For example, i = 1 gives 7 and i = 251 gives 1758 & 0xFF = 222.
std::string pattern(std::size_t size)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    return bytes;
}

// Creates the stream and writes the bytes in pieces of at most chunk bytes. The first failure
// stops the loop, and that error or S_OK is returned. An empty string creates the stream and
// writes nothing. For 70000 bytes at 1024, that is 68 full writes and one of 368.
HRESULT writeStream(IStorage* parent, const wchar_t* name, const std::string& bytes, std::size_t chunk = 1024)
{
    IStream* stream = nullptr;
    HRESULT hr = parent->CreateStream(name, kCreateMode, 0, 0, &stream);
    if (FAILED(hr))
        return hr;
    for (std::size_t at = 0; at < bytes.size() && SUCCEEDED(hr); at += chunk) {
        ULONG written = 0;
        const ULONG size = static_cast<ULONG>(std::min(chunk, bytes.size() - at));
        hr = stream->Write(bytes.data() + at, size, &written);
        // A write that reports success but takes fewer bytes than given is still a failure.
        if (SUCCEEDED(hr) && written != size)
            hr = E_FAIL;
    }
    // Released on both the success and the failure path; an early return happens only when the
    // stream was never created.
    stream->Release();
    return hr;
}

// Clears the process-wide injector on entry and on exit, so faults armed by one test cannot reach
// the next one, even when an ASSERT returns early.
struct InjectorReset {
    InjectorReset() { WinFaultInjector::instance().reset(); }
    ~InjectorReset() { WinFaultInjector::instance().reset(); }
};

}  // namespace

TEST(StructuredStorage, NestedStoragesAndStreamsReadBackExactly)
{
    TempFolder folder;
    const fs::path job = folder.path() / "job.vxp";
    const std::string names = "\x02\x00\x00\x00\x05pkg.v\x06v0.tif";
    const std::string big = pattern(70000);  // spans many big blocks
    // 1025 bytes makes the last piece of writeStream a single byte.
    const std::string small = pattern(1025);

    IStorage* root = nullptr;
    ASSERT_EQ(StgCreateDocfile(wide(job).c_str(), kCreateMode, 0, &root), S_OK);
    // A storage holding one stream of bytes.
    const auto storageWith = [&](const wchar_t* storageName, const wchar_t* streamName,
                                 const std::string& bytes) {
        IStorage* storage = nullptr;
        EXPECT_EQ(root->CreateStorage(storageName, kCreateMode, 0, 0, &storage), S_OK);
        EXPECT_EQ(writeStream(storage, streamName, bytes), S_OK);
        return storage;
    };
    storageWith(L"File Names", L"File Names", names)->Release();
    // Left unreleased until after the commit, as callers sometimes do: the commit closes them.
    IStorage* first = storageWith(L"File #0", L"File #0", big);
    IStorage* second = storageWith(L"File #1", L"File #1", small);
    // A non-ASCII storage name holding a zero-length stream.
    storageWith(L"Ünïcødé ✓", L"empty", "")->Release();
    EXPECT_EQ(root->Commit(STGC_ONLYIFCURRENT), S_OK);
    root->Release();
    first->Release();
    second->Release();

    const std::string bytes = folder.read("job.vxp");
    ASSERT_GE(bytes.size(), 512u);
    // Header byte 30 holds the sector size as a power of two, 2^9 = 512.
    EXPECT_EQ(bytes[30], 9);  // 512-byte sectors
    // The file is a whole number of sectors.
    EXPECT_EQ(bytes.size() % 512, 0u);

    CompoundFileReader file(job);
    // One entry for each of the four storages created under root.
    EXPECT_EQ(file.names().size(), 4u);
    EXPECT_EQ(file.stream({"File Names", "File Names"}), names);
    EXPECT_EQ(file.stream({"File #0", "File #0"}), big);
    EXPECT_EQ(file.stream({"File #1", "File #1"}), small);
    EXPECT_EQ(file.stream({"Ünïcødé ✓", "empty"}), std::string());
    // Nothing but the job file is left in the folder.
    EXPECT_EQ(folder.entryCount(), 1u);
}

TEST(StructuredStorage, ReplacesAnExistingFileOnlyWhenComplete)
{
    TempFolder folder;
    folder.write("job.vxp", "previous");
    const std::wstring path = wide(folder.path() / "job.vxp");

    IStorage* root = nullptr;
    // Without STGM_CREATE an existing file is refused.
    EXPECT_EQ(StgCreateDocfile(path.c_str(), STGM_SHARE_EXCLUSIVE | STGM_READWRITE, 0, &root),
              STG_E_FILEALREADYEXISTS);
    ASSERT_EQ(StgCreateDocfile(path.c_str(), kCreateMode, 0, &root), S_OK);
    EXPECT_EQ(writeStream(root, L"s", "abc"), S_OK);
    // With STGM_CREATE the old content is still on disk until the root is released.
    EXPECT_EQ(folder.read("job.vxp"), "previous");  // not yet committed
    // Released without a commit: direct mode keeps what was written.
    root->Release();
    // After the release the new compound file has replaced "previous".
    EXPECT_EQ(CompoundFileReader(folder.path() / "job.vxp").stream({"s"}), "abc");
}

TEST(StructuredStorage, RefusesBadNamesModesAndASecondOpenStream)
{
    TempFolder folder;
    IStorage* root = nullptr;
    ASSERT_EQ(StgCreateDocfile(wide(folder.path() / "j.stg").c_str(), kCreateMode, 0, &root), S_OK);
    IStorage* storage = nullptr;
    // A 31-character name is accepted; one more character is refused, and the out pointer is left
    // null.
    const std::wstring longest(31, L'n');
    EXPECT_EQ(root->CreateStorage(longest.c_str(), kCreateMode, 0, 0, &storage), S_OK);
    storage->Release();
    EXPECT_EQ(root->CreateStorage((longest + L"n").c_str(), kCreateMode, 0, 0, &storage), STG_E_INVALIDNAME);
    EXPECT_EQ(storage, nullptr);
    // A character outside the basic plane takes two of the 31 places.
    EXPECT_EQ(
        root->CreateStorage((std::wstring(30, L'n') + L"\U0001F600").c_str(), kCreateMode, 0, 0, &storage),
        STG_E_INVALIDNAME);
    // Empty names and names containing /, \, : or ! are all refused.
    for (const wchar_t* bad : {L"", L"a/b", L"a\\b", L"a:b", L"a!b"})
        EXPECT_EQ(root->CreateStorage(bad, kCreateMode, 0, 0, &storage), STG_E_INVALIDNAME);
    // Thirty-one capital N clash with the thirty-one lowercase n created above, so names are
    // compared without regard to case.
    EXPECT_EQ(root->CreateStorage(L"NNNNNNNNNNNNNNNNNNNNNNNNNNNNNNN", kCreateMode, 0, 0, &storage),
              STG_E_FILEALREADYEXISTS);
    // A child storage opened without STGM_SHARE_EXCLUSIVE is refused.
    EXPECT_EQ(root->CreateStorage(L"x", STGM_READWRITE, 0, 0, &storage), STG_E_INVALIDFLAG);

    IStream* first = nullptr;
    IStream* second = nullptr;
    // Only one stream may be open under the root at a time: the second create is denied until the
    // first is released.
    ASSERT_EQ(root->CreateStream(L"one", kCreateMode, 0, 0, &first), S_OK);
    EXPECT_EQ(root->CreateStream(L"two", kCreateMode, 0, 0, &second), STG_E_ACCESSDENIED);
    first->Release();
    ASSERT_EQ(root->CreateStream(L"two", kCreateMode, 0, 0, &second), S_OK);
    second->Release();
    EXPECT_EQ(root->Commit(STGC_ONLYIFCURRENT), S_OK);
    // After the commit the root takes no new children.
    EXPECT_EQ(root->CreateStream(L"late", kCreateMode, 0, 0, &second), STG_E_REVERTED);
    root->Release();
}

TEST(StructuredStorage, UnwritableTargetsFail)
{
    TempFolder folder;
    IStorage* root = nullptr;
    EXPECT_EQ(StgCreateDocfile(wide(folder.path() / "missing/job.vxp").c_str(), kCreateMode, 0, &root),
              STG_E_PATHNOTFOUND);
    EXPECT_EQ(root, nullptr);
    // A folder as the target and a path on an unmapped drive both fail.
    EXPECT_TRUE(FAILED(StgCreateDocfile(wide(folder.path()).c_str(), kCreateMode, 0, &root)));
    EXPECT_TRUE(FAILED(StgCreateDocfile(L"q:\\unmapped\\job.vxp", kCreateMode, 0, &root)));
    // STGM_READ alone and transacted mode are both refused flags.
    EXPECT_EQ(StgCreateDocfile(wide(folder.path() / "j").c_str(), STGM_READ, 0, &root), STG_E_INVALIDFLAG);
    EXPECT_EQ(StgCreateDocfile(wide(folder.path() / "j").c_str(), kCreateMode | STGM_TRANSACTED, 0, &root),
              STG_E_INVALIDFLAG);
    // None of the failed calls left anything in the folder.
    EXPECT_TRUE(fs::is_empty(folder.path()));
}

// A write that fails part-way must not let the commit publish a file with a hole in it; an
// older file at the path stays as it was.
TEST(StructuredStorage, FailedWriteOrCommitPublishesNothing)
{
    InjectorReset reset;
    for (WinCall kind : {WinCall::StreamWrite, WinCall::Commit}) {
        TempFolder folder;
        folder.write("job.vxp", "previous");
        // arm's second argument picks the call that fails. 5000 bytes at 1024 per write is four
        // full writes and one of 904, so the third write fails mid-stream, at bytes 2048 to 3071.
        // For Commit, the first commit fails.
        WinFaultInjector::instance().arm(kind, kind == WinCall::StreamWrite ? 3 : 1, ERROR_DISK_FULL);

        IStorage* root = nullptr;
        ASSERT_EQ(StgCreateDocfile(wide(folder.path() / "job.vxp").c_str(), kCreateMode, 0, &root), S_OK);
        const HRESULT written = writeStream(root, L"data", pattern(5000));
        // ERROR_DISK_FULL from a write comes back as STG_E_MEDIUMFULL; in the Commit case the
        // writes all pass.
        EXPECT_EQ(written, kind == WinCall::StreamWrite ? STG_E_MEDIUMFULL : S_OK);
        // The commit fails in both cases: after a failed write the commit refuses to publish.
        EXPECT_EQ(root->Commit(STGC_ONLYIFCURRENT), STG_E_MEDIUMFULL);
        root->Release();

        // The older file keeps its content, and no temporary file is left beside it.
        EXPECT_EQ(folder.read("job.vxp"), "previous");
        EXPECT_EQ(folder.entryCount(), 1u);
    }
}
