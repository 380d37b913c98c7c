// Ground of the robustness tests: a documents folder and a temporary folder of the test's own
// (so a listing shows every working copy, staging folder and half-written file a road leaves),
// 3D images with pixels that tell frames, rows and columns apart, and the sweep that makes
// each call of the file layer fail in turn.
#pragma once

#include "support/FolderSnapshot.h"
#include "support/VxDocumentTestSupport.h"

#include "image/AVXImage.h"
#include "package/AViewsPackageWrapper.h"

#include "win/WinFaultInjector.h"
#include "win/WinTypes.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <tuple>

namespace robust {

namespace fs = std::filesystem;
using vxdoc::pixelsOf;

using Frames = std::vector<std::vector<uint8_t>>;
using Snapshot = std::map<std::string, std::string>;

constexpr int kWidth = 12;
constexpr int kHeight = 8;

using OpenImage = vxdoc::PackageImage;

// A new image of views pattern frames, its package saved at vxv into a folder emptied first,
// with a print width and pitch of its own.
inline std::unique_ptr<OpenImage> savedImage(const fs::path& vxv, int views)
{
    fs::remove_all(vxv.parent_path());
    fs::create_directories(vxv.parent_path());
    return std::unique_ptr<OpenImage>(
        static_cast<OpenImage*>(vxdoc::savedImage(vxv.string(), views, kWidth, kHeight)));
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

// Names below folder that only a road still under way may hold: staging folders ("_vx..."),
// files being written beside their target (".partial", "~", ".~") and files put aside for a rollback.
inline std::vector<std::string> leftovers(const fs::path& folder)
{
    std::vector<std::string> found;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::end(it); ++it) {
        const std::string name = it->path().filename().string();
        if (name.rfind("_vx", 0) == 0 || name.find(".partial") != std::string::npos ||
            name.find(".old") != std::string::npos || name.back() == '~' || name.rfind(".~", 0) == 0)
            found.push_back(fs::relative(it->path(), folder).string());
    }
    return found;
}

// One run of a road from a fresh start: run() takes it (1 done, 0 failed), expectDone() checks
// what a completed run leaves, expectKept() what must hold in memory after a failed one.
class RoadCase {
public:
    virtual ~RoadCase() = default;
    virtual int run() = 0;
    virtual void expectDone() = 0;
    // After a failed run: by default the documents are byte for byte as before.
    virtual void expectKept(const Snapshot& before, const Snapshot& now)
    {
        EXPECT_EQ(now, before) << "a failed run changed the documents";
    }
};

// A case around a 3D image saved at vxv with three frames, then edited: a new frame put in at
// 1 and the first frame taken out, so every view of the package changes.
class EditedImageCase : public RoadCase {
protected:
    explicit EditedImageCase(const fs::path& vxv) : m_vxv(vxv)
    {
        m_image = savedImage(vxv, 3);
        m_saved = framesOf(*m_image);
        EXPECT_EQ(m_image->onInsertFrame(vxdoc::patternBitmap(kWidth, kHeight, 9), 1), 1);
        EXPECT_EQ(m_image->onDeleteFrame(0), 1);
        m_edited = framesOf(*m_image);
        EXPECT_NE(m_edited, m_saved);
    }
    // After a failed save: the image is on its own package still, edited and still to be saved.
    void expectImageKept()
    {
        EXPECT_EQ(std::tuple(m_image->getFilePath().str(), framesOf(*m_image), m_image->isModified()),
                  std::tuple(m_vxv.string(), m_edited, true));
    }

    fs::path m_vxv;
    std::unique_ptr<OpenImage> m_image;
    Frames m_saved, m_edited;
};

struct SweepCount {
    int failed = 0;    // runs that reported the injected failure
    int survived = 0;  // runs that got over it (a retried or harmless call)
};

class RoadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WinFaultInjector::instance().reset();
        AfxMessageLog::instance().clear();
    }
    void TearDown() override { WinFaultInjector::instance().reset(); }

    fs::path tmp() const { return m_tmp.path(); }
    fs::path docs() const { return m_docs.path(); }

    // Runs a fresh case for every kind of call and every n from 1 until the nth call of that
    // kind is no longer reached. After a failure the folder docs must be byte for byte as it
    // was and the same road must then succeed; after any run no staging or temporary file may
    // remain in docs, nor anything in the temporary folder once the case is gone.
    SweepCount sweep(const std::function<std::unique_ptr<RoadCase>()>& make)
    {
        SweepCount count;
        WinFaultInjector& injector = WinFaultInjector::instance();
        for (WinCall kind :
             {WinCall::GetTempFileName, WinCall::DeleteFile, WinCall::CreateDirectory,
              WinCall::RemoveDirectory, WinCall::FindFirstFile, WinCall::FindNextFile, WinCall::MoveFile,
              WinCall::GetFileAttributes, WinCall::Unlink, WinCall::CreateDocfile, WinCall::CreateStorage,
              WinCall::CreateStream, WinCall::StreamWrite, WinCall::Commit, WinCall::Write, WinCall::Read}) {
            bool fired = true;
            for (unsigned nth = 1; fired && nth < 400; ++nth) {
                SCOPED_TRACE(std::string(winCallName(kind)) + " call " + std::to_string(nth));
                {
                    std::unique_ptr<RoadCase> road = make();
                    if (!road || HasFatalFailure())
                        return count;
                    const Snapshot before = folderSnapshot(docs());
                    AfxMessageLog::instance().clear();
                    injector.reset();
                    injector.arm(kind, nth, ERROR_DISK_FULL);
                    const int done = road->run();
                    fired = injector.firedCount(kind) > 0;
                    injector.reset();
                    if (!fired) {
                        EXPECT_EQ(done, 1) << "the road fails without any fault";
                    } else if (!done) {
                        ++count.failed;
                        road->expectKept(before, folderSnapshot(docs()));
                        AfxMessageLog::instance().clear();
                        EXPECT_EQ(road->run(), 1) << "the retry without a fault fails";
                    } else {
                        ++count.survived;
                    }
                    road->expectDone();
                    EXPECT_EQ(leftovers(docs()), std::vector<std::string>{});
                }
                EXPECT_EQ(folderSnapshot(tmp()), Snapshot{}) << "the temporary folder is not empty";
                if (HasFatalFailure())
                    return count;
            }
        }
        return count;
    }

private:
    TempFolder m_docs;  // made before TMPDIR moves, so it is no part of the temporary folder
    PrivateTempFolder m_tmp;
};

}  // namespace robust
