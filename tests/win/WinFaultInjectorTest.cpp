// Calls made to fail at the armed call, with the armed error and without side effects; the
// sweeps of the robustness tests make every kind fail in turn.
#include "support/TempFolder.h"

#include "win/WinFaultInjector.h"
#include "win/WinFileSystem.h"

namespace fs = std::filesystem;

namespace {

// Clears the shared injector before and after the test, so armed calls do not carry over.
struct InjectorReset {
    InjectorReset() { WinFaultInjector::instance().reset(); }
    ~InjectorReset() { WinFaultInjector::instance().reset(); }
};

}  // namespace

// Each armed call fails on its first use with the armed error, and the folder is left exactly as
// it was.
TEST(WinFaultInjector, InjectedFailuresLeaveNoTrace)
{
    InjectorReset reset;
    TempFolder folder;
    folder.write("a", "x");
    auto& injector = WinFaultInjector::instance();
    injector.arm(WinCall::MoveFile, 1, ERROR_DISK_FULL);
    injector.arm(WinCall::DeleteFile, 1, ERROR_ACCESS_DENIED);
    injector.arm(WinCall::GetTempFileName, 1, ERROR_DISK_FULL);
    // The failed move leaves "a" in place and creates no "b".
    EXPECT_FALSE(MoveFileExA(folder.str("a").c_str(), folder.str("b").c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_FALSE(DeleteFileA(folder.str("a").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    char buffer[MAX_PATH];
    // A failed GetTempFileNameA returns 0 and creates no file, so the folder still holds only "a".
    EXPECT_EQ(GetTempFileNameA(folder.str().c_str(), "_vx", 0, buffer), 0u);
    EXPECT_EQ(folder.read("a"), "x");
    EXPECT_EQ(folder.entryCount(), 1u);
}

TEST(WinFaultInjector, RepeatedAndPersistentFailures)
{
    InjectorReset reset;
    auto& injector = WinFaultInjector::instance();
    // Fails from the 2nd Write call for 2 calls, so the 2nd and 3rd return the error and later
    // calls pass; shouldFail returns 0 for a call that passes.
    injector.arm(WinCall::Write, 2, ERROR_DISK_FULL, 2);
    std::vector<DWORD> results;
    for (int i = 0; i < 5; ++i)
        results.push_back(injector.shouldFail(WinCall::Write));
    EXPECT_EQ(results, (std::vector<DWORD>{0, ERROR_DISK_FULL, ERROR_DISK_FULL, 0, 0}));

    // A count of 0 keeps the call failing from the armed call on until reset.
    injector.arm(WinCall::Read, 1, ERROR_READ_FAULT, 0);  // a disk that stays broken
    EXPECT_EQ(std::vector<DWORD>({injector.shouldFail(WinCall::Read), injector.shouldFail(WinCall::Read)}),
              std::vector<DWORD>(2, ERROR_READ_FAULT));
    injector.reset();
    EXPECT_EQ(injector.shouldFail(WinCall::Read), ERROR_SUCCESS);
}
