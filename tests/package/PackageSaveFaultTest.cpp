// A working copy whose removal fails once is still removed. Every file-system call of a save
// failing in turn is swept on the image's save road (tests/robustness).
#include "PackageTestSupport.h"

#include "win/WinTypes.h"

namespace {

class SaveFaultTest : public PackageTest {};

TEST_F(SaveFaultTest, ReleaseGetsOverAOneOffFailure)
{
    for (WinCall kind : {WinCall::FindFirstFile, WinCall::DeleteFile, WinCall::RemoveDirectory}) {
        {
            AViewsPackageWrapper wrapper;
            makePackage(wrapper, 2, 1);
            WinFaultInjector::instance().arm(kind, 1, ERROR_SHARING_VIOLATION);
        }
        WinFaultInjector::instance().reset();
        EXPECT_TRUE(listing(tmp()).empty()) << winCallName(kind);
    }
}

}  // namespace
