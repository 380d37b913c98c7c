// Ground of the robustness tests: a private folder per test that is also the system's temporary
// folder (so a listing shows every working copy, staging folder and half-written file a road
// leaves), 3D images with pixels that tell frames, rows and columns apart, byte snapshots of
// folders, and the sweep that makes each call of the file layer fail in turn.
#pragma once

#include "support/FolderSnapshot.h"
#include "support/VxDocumentTestSupport.h"

#include "image/AVXImage.h"
#include "package/AViewsPackageWrapper.h"

#include "win/WinFaultInjector.h"
#include "win/WinTypes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace robust {

namespace fs = std::filesystem;
using vxdoc::pixelsOf;

using Frames = std::vector<std::vector<uint8_t>>;

// Opens the protected package roads of the image to the tests.
class OpenImage : public AVXImage {
public:
    using AVXImage::getWrapper;
    using AVXImage::storeImages;
};

// A new image of views pattern frames, its package saved at vxv (whose folder must exist) with
// a print width and pitch of its own.
inline std::unique_ptr<OpenImage> savedImage(const fs::path& vxv, int views, int width, int height)
{
    auto image = std::make_unique<OpenImage>();
    AObList bitmaps;
    for (int i = 0; i < views; ++i)
        bitmaps.AddTail(vxdoc::patternBitmap(width, height, i));
    EXPECT_EQ(image->create(bitmaps, nullptr), 1);
    if (vx_doz::ProductionParams* params = image->getWrapper()->getProductionParams()) {
        params->SetWidthInches(2.0f);
        params->SetLpi(62.5f);
    }
    EXPECT_EQ(image->saveAs(AFilePath(vxv.string()), nullptr), 1);
    return image;
}

inline Frames framesOf(const AVXImage& image)
{
    Frames frames;
    for (int i = 0; i < image.getNumberOfFrames(); ++i)
        frames.push_back(pixelsOf(*image.getFrame(i)));
    return frames;
}

// The frames a fresh image reads from the package at vxv; empty when it cannot be loaded.
inline Frames framesOnDisk(const fs::path& vxv)
{
    AVXImage image;
    if (!image.load(AFilePath(vxv.string()), nullptr, 0, 100))
        return {};
    return framesOf(image);
}

// Every file and folder below folder with its bytes.
inline std::map<std::string, std::string> snapshot(const fs::path& folder) { return folderSnapshot(folder); }

// Names below folder that only a road still under way may hold: staging folders ("_vx..."),
// files being written beside their target (".partial", "~") and files put aside for a rollback.
inline std::vector<std::string> leftovers(const fs::path& folder)
{
    std::vector<std::string> found;
    std::error_code ec;
    if (!fs::exists(folder, ec))
        return found;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("_vx", 0) == 0 || name.find(".partial") != std::string::npos ||
            name.find(".old") != std::string::npos || name.back() == '~')
            found.push_back(fs::relative(entry.path(), folder).string());
    }
    return found;
}

inline const char* kindName(WinCall kind) { return winCallName(kind); }

// One run of a road from a fresh start: run() takes it (1 done, 0 failed), expectDone() checks
// what a completed run leaves, expectKept() what must hold in memory after a failed one.
class RoadCase {
public:
    virtual ~RoadCase() = default;
    virtual int run() = 0;
    virtual void expectDone() = 0;
    // After a failed run: by default the documents are byte for byte as before.
    virtual void expectKept(const std::map<std::string, std::string>& before,
                            const std::map<std::string, std::string>& now)
    {
        EXPECT_EQ(now, before) << "a failed run changed the documents";
    }
};

struct SweepCount {
    int failed = 0;     // runs that reported the injected failure
    int survived = 0;   // runs that got over it (a retried or harmless call)
};

class RoadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WinFaultInjector::instance().reset();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_root = fs::temp_directory_path() /
                 ("gxv_robust_" + std::string(info->name()) + "_" + std::to_string(getpid()));
        fs::remove_all(m_root);
        fs::create_directories(tmp());
        fs::create_directories(docs());
        if (const char* old = std::getenv("TMPDIR"))
            m_savedTmpdir = old;
        setenv("TMPDIR", tmp().c_str(), 1);
        AfxMessageLog::instance().clear();
    }

    void TearDown() override
    {
        WinFaultInjector::instance().reset();
        if (m_savedTmpdir)
            setenv("TMPDIR", m_savedTmpdir->c_str(), 1);
        else
            unsetenv("TMPDIR");
        std::error_code ec;
        fs::remove_all(m_root, ec);
    }

    fs::path tmp() const { return m_root / "tmp"; }
    fs::path docs() const { return m_root / "docs"; }

    // Runs a fresh case for every kind of call and every n from 1 until the nth call of that
    // kind is no longer reached. After a failure the folder docs must be byte for byte as it
    // was and the same road must then succeed; after any run no staging or temporary file may
    // remain in docs, nor anything in the temporary folder once the case is gone.
    SweepCount sweep(const std::function<std::unique_ptr<RoadCase>()>& make,
                     const std::vector<WinCall>& kinds = allKinds())
    {
        SweepCount count;
        WinFaultInjector& injector = WinFaultInjector::instance();
        for (WinCall kind : kinds) {
            for (unsigned nth = 1; nth < 400; ++nth) {
                SCOPED_TRACE(std::string(kindName(kind)) + " call " + std::to_string(nth));
                bool fired = false;
                {
                    std::unique_ptr<RoadCase> road = make();
                    if (!road || HasFatalFailure())
                        return count;
                    const auto before = snapshot(docs());
                    AfxMessageLog::instance().clear();
                    injector.reset();
                    injector.arm(kind, nth, ERROR_DISK_FULL);
                    const int done = road->run();
                    fired = injector.firedCount(kind) > 0;
                    injector.reset();
                    if (!fired) {
                        EXPECT_EQ(done, 1) << "the road fails without any fault";
                        road->expectDone();
                    } else if (!done) {
                        ++count.failed;
                        road->expectKept(before, snapshot(docs()));
                        AfxMessageLog::instance().clear();
                        EXPECT_EQ(road->run(), 1) << "the retry without a fault fails";
                        road->expectDone();
                    } else {
                        ++count.survived;
                        road->expectDone();
                    }
                    EXPECT_EQ(leftovers(docs()), std::vector<std::string>{});
                }
                EXPECT_EQ(snapshot(tmp()), (std::map<std::string, std::string>{}))
                    << "the temporary folder is not empty";
                if (!fired || HasFatalFailure())
                    break;
            }
        }
        return count;
    }

    static const std::vector<WinCall>& allKinds()
    {
        static const std::vector<WinCall> kinds = {
            WinCall::GetTempFileName, WinCall::DeleteFile,   WinCall::CreateDirectory,
            WinCall::RemoveDirectory, WinCall::FindFirstFile, WinCall::FindNextFile,
            WinCall::MoveFile,        WinCall::GetFileAttributes, WinCall::Unlink,
            WinCall::CreateDocfile,   WinCall::CreateStorage, WinCall::CreateStream,
            WinCall::StreamWrite,     WinCall::Commit,        WinCall::Write,
            WinCall::Read};
        return kinds;
    }

private:
    fs::path m_root;
    std::optional<std::string> m_savedTmpdir;
};

}  // namespace robust
