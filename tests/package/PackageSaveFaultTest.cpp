// Saves that fail part way: the package on disk must come out byte for byte as it was, loadable,
// with the working copy intact and no temporary folder left. Every file-system call of the save
// failing in turn is swept on the image's save road (tests/robustness).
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
