// Saves that fail part way: each file-system call of a save is made to fail in turn, and the
// package on disk must come out byte for byte as it was (or, when the save still succeeds,
// completely new), loadable, with the working copy intact and no temporary folder left.
#include "PackageTestSupport.h"

#include "win/WinTypes.h"

namespace {

class SaveFaultTest : public PackageTest {
protected:
    fs::path target() const { return docs() / "A" / "P.vxv"; }

    // A wrapper whose package (3 views of seed 1) has been saved to target() and whose
    // working copy has since been rewritten with seed 2.
    std::unique_ptr<AViewsPackageWrapper> editedPackage()
    {
        fs::remove_all(docs() / "A");
        fs::create_directories(docs() / "A");
        auto wrapper = std::make_unique<AViewsPackageWrapper>();
        makePackage(*wrapper, 3, 1);
        EXPECT_EQ(wrapper->savePackageAs(target().string()), 0) << wrapper->getLastErrorText();
        writeViews(*wrapper, 2);
        return wrapper;
    }
};

TEST_F(SaveFaultTest, EachFailingCallLeavesTheOldPackageOrACompleteNewOne)
{
    WinFaultInjector& injector = WinFaultInjector::instance();
    int failedSaves = 0;
    for (WinCall kind :
         {WinCall::GetTempFileName, WinCall::DeleteFile, WinCall::CreateDirectory, WinCall::RemoveDirectory,
          WinCall::FindFirstFile, WinCall::FindNextFile, WinCall::MoveFile, WinCall::GetFileAttributes}) {
        bool fired = true;
        for (unsigned nth = 1; fired && !HasFatalFailure(); ++nth) {
            SCOPED_TRACE(std::string(winCallName(kind)) + " call " + std::to_string(nth));
            {
                auto wrapper = editedPackage();
                const auto before = folderSnapshot(docs());
                injector.reset();
                injector.arm(kind, nth, ERROR_ACCESS_DENIED);
                const int status = wrapper->savePackage();
                fired = injector.firedCount(kind) > 0;
                injector.reset();

                if (status != 0) {
                    ++failedSaves;
                    EXPECT_EQ(folderSnapshot(docs()), before);
                    EXPECT_FALSE(wrapper->getLastErrorText().empty());
                    EXPECT_TRUE(holdsPixels(*wrapper, 3, 2)) << "the working copy is intact";
                    EXPECT_TRUE(packageHolds(target(), 3, 1));
                    // Nothing is stuck: the same save works once the disk behaves.
                    EXPECT_EQ(wrapper->savePackage(), 0) << wrapper->getLastErrorText();
                }
                EXPECT_TRUE(packageHolds(target(), 3, 2));
                EXPECT_FALSE(hasStagingLeftovers(docs() / "A"));
                EXPECT_EQ(listing(docs() / "A").size(), 4u);
            }
            EXPECT_TRUE(listing(tmp()).empty()) << "temporary folder not empty";
        }
    }
    // The files themselves are written by the library, out of this switch's reach: its
    // failures are met by the full-disk and kill tests.
    EXPECT_GT(failedSaves, 0) << "the injections reached the save";
}

TEST_F(SaveFaultTest, AFailedWriteOfTheNewViewsTouchesNothing)
{
    auto wrapper = editedPackage();
    const auto before = folderSnapshot(docs());
    // A view file that vanished from the working copy makes the library's copy fail half way.
    const fs::path view = tmp() / wrapper->getWorkingName() / wrapper->getPackage()->GetImageFileName(1);
    const fs::path aside = tmp() / "aside.tif";
    fs::rename(view, aside);
    EXPECT_NE(wrapper->savePackage(), 0);
    EXPECT_NE(wrapper->getLastErrorText().find(view.filename().string()), std::string::npos)
        << wrapper->getLastErrorText();
    EXPECT_EQ(folderSnapshot(docs()), before);
    fs::rename(aside, view);
    EXPECT_EQ(wrapper->savePackage(), 0) << wrapper->getLastErrorText();
    EXPECT_TRUE(packageHolds(target(), 3, 2));
    EXPECT_FALSE(hasStagingLeftovers(docs() / "A"));
}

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
