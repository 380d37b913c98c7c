// Frames that read their pixels from the package's views only when first needed, and give
// them back when unchanged: whatever happens to the image in between, every frame and mask
// reads as a frame read at load would, and a view file changed behind the image's back fails
// only the frame that needs it, naming the file.
#include "support/FrameEditTestSupport.h"
#include "support/TempFolder.h"

#include "host/core/AStringArray.h"
#include "host/formats/ABitmapContactSheetWriter.h"

#include "pxrl/HTOBitmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>

using namespace editest;
namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 6, kHeight = 4;

struct Frame {
    std::vector<uint8_t> colour;
    std::vector<uint8_t> mask;
    bool operator==(const Frame&) const = default;
};

Frame patternFrame(int frame, bool masked)
{
    ABitmap bitmap;
    paintPattern(bitmap, kWidth, kHeight, frame, 10.0);
    Frame f{pixelsOf(&bitmap), {}};
    if (masked)
        f.mask.assign(size_t(kWidth * kHeight), uint8_t(100 + 40 * frame));
    return f;
}

std::vector<Frame> framesOf(const AVXImage& image)
{
    std::vector<Frame> frames;
    for (int i = 0; i < image.getNumberOfFrames(); ++i)
        frames.push_back({pixelsOf(image.getFrame(i)), pixelsOf(maskOf(image.getFrame(i)))});
    return frames;
}

// Saves a pattern image of three frames as dir/P.vxv and loads it into the scene.
AVXImage* loadPattern(Scene& scene, const TempFolder& dir, bool masked)
{
    std::unique_ptr<AVXImage> made(patternImage(3, kWidth, kHeight, masked));
    EXPECT_EQ(made->saveAs(AFilePath(dir.str("P.vxv")), nullptr), 1);
    auto* image = scene.add(new AVXImage());
    EXPECT_EQ(image->load(AFilePath(dir.str("P.vxv")), nullptr, 0, 100), 1);
    return image;
}

// Pixels are given back as soon as they may be, so every frame is read again after each step.
class FramesOnDemand : public ::testing::Test {
protected:
    void SetUp() override { setenv("GXV_FRAME_BUDGET_MB", "0", 1); }
    void TearDown() override { unsetenv("GXV_FRAME_BUDGET_MB"); }
};

// edit: "", "pixel", "undone" or "redone" (the first frame moved to the end); save: "", "save", "as"
// or "copy".
struct Road {
    bool masked;
    std::string edit, save;
};

}  // namespace

TEST_F(FramesOnDemand, ReadLateTheyAreTheFramesReadAtLoad)
{
    const Road roads[] = {
        {false, "", ""},           {true, "", ""},
        {false, "pixel", "save"},  {true, "pixel", "as"},
        {false, "undone", "save"}, {true, "redone", "save"},
        {false, "redone", "as"},   {true, "pixel", "copy"},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(std::to_string(road.masked) + " " + road.edit + " " + road.save);
        Scene scene;
        TempFolder dir;
        AVXImage* image = loadPattern(scene, dir, road.masked);
        std::vector<Frame> expected;
        for (int i = 0; i < 3; ++i)
            expected.push_back(patternFrame(i, road.masked));
        ASSERT_EQ(framesOf(*image), expected);

        if (road.edit == "pixel") {
            const uint8_t pixel[3] = {1, 2, 3};
            const_cast<ABitmap*>(image->getFrame(1))->writeData(ARect(2, 1, 3, 2), pixel, -1);
            image->setModified();
            std::copy(pixel, pixel + 3, expected[1].colour.begin() + (1 * kWidth + 2) * 3);
        } else if (!road.edit.empty()) {
            // The first frame goes to the end: views are rewritten while frames still read
            // the files they replace.
            ASSERT_EQ(image->onDeleteFrame(0), 1);
            ABitmap* moved = road.masked ? new ATransparentBitmap() : new ABitmap();
            paintPattern(*moved, kWidth, kHeight, 0, 10.0);
            if (road.masked) {
                auto* mask = new ABitmap();
                ASSERT_TRUE(mask->createBitmap(kWidth, kHeight, 10, 10, 8, 1, 1, 0, nullptr));
                mask->writeData(ARect(0, 0, kWidth, kHeight), expected[0].mask.data(), -1);
                static_cast<ATransparentBitmap*>(moved)->setMaskBitmap(mask);
            }
            ASSERT_EQ(image->onInsertFrame(moved, 2), 1);
            ASSERT_EQ(image->save(nullptr), 1);
            ASSERT_EQ(scene.undo().undo(), 1);
            ASSERT_EQ(scene.undo().undo(), 1);
            if (road.edit == "redone") {
                ASSERT_EQ(scene.undo().redo(), 1);
                ASSERT_EQ(scene.undo().redo(), 1);
                std::rotate(expected.begin(), expected.begin() + 1, expected.end());
            }
        }
        EXPECT_EQ(framesOf(*image), expected);

        const std::string target = road.save == "save" ? "P.vxv" : "Q.vxv";
        if (road.save == "save")
            ASSERT_EQ(image->save(nullptr), 1) << image->getLastErrorText();
        if (road.save == "as")
            ASSERT_EQ(image->saveAs(AFilePath(dir.str(target)), nullptr), 1) << image->getLastErrorText();
        if (road.save == "copy")
            ASSERT_EQ(image->saveCopyAs(AFilePath(dir.str(target)), nullptr), 1) << image->getLastErrorText();
        EXPECT_EQ(framesOf(*image), expected);
        if (!road.save.empty()) {
            AVXImage reloaded;
            ASSERT_EQ(reloaded.load(AFilePath(dir.str(target)), nullptr, 0, 100), 1);
            EXPECT_EQ(framesOf(reloaded), expected);
        }
        if (road.save == "copy") {
            // A copy leaves the document on its own package: the next save goes there, not to the copy.
            fs::remove(dir.str(target));
            image->setModified();
            ASSERT_EQ(image->save(nullptr), 1) << image->getLastErrorText();
            EXPECT_FALSE(fs::exists(dir.str(target)));
        }
    }
}

TEST_F(FramesOnDemand, AViewFileChangedAfterOpeningFailsOnlyItsFrame)
{
    Scene scene;
    TempFolder dir;
    AVXImage* image = loadPattern(scene, dir, false);
    // An edited frame is never given back, whatever the budget.
    const uint8_t pixel[3] = {9, 9, 9};
    const_cast<ABitmap*>(image->getFrame(0))->writeData(ARect(0, 0, 1, 1), pixel, -1);
    image->setModified();
    const std::vector<uint8_t> edited = pixelsOf(image->getFrame(0));

    AStringArray names;
    ASSERT_EQ(image->getFileNames(names), 1);
    const std::string changed = dir.str(names[2].str());
    // Cut short in place, as a program rewriting it would leave it.
    fs::resize_file(changed, fs::file_size(changed) - 10);

    EXPECT_EQ(image->getFrame(1)->getFinalHTOBmp(), nullptr);
    EXPECT_NE(image->getFrame(1)->lastError().find(changed), std::string::npos)
        << image->getFrame(1)->lastError();
    EXPECT_EQ(pixelsOf(image->getFrame(2)), patternFrame(2, false).colour);

    EXPECT_EQ(image->save(nullptr), 0);
    EXPECT_NE(image->getLastErrorText().find(changed), std::string::npos) << image->getLastErrorText();
    EXPECT_EQ(pixelsOf(image->getFrame(0)), edited);
}

TEST_F(FramesOnDemand, AViewFileRemovedAfterOpeningStillReads)
{
    Scene scene;
    TempFolder dir;
    AVXImage* image = loadPattern(scene, dir, true);
    AStringArray names;
    ASSERT_EQ(image->getFileNames(names), 1);
    for (int i = 1; i < names.GetSize(); ++i)
        fs::remove(dir.path() / names[i].str());
    EXPECT_EQ(framesOf(*image)[2], patternFrame(2, true));
}

// Every road that writes a frame's or mask's pixels keeps them in memory until they are stored,
// while a frame only read, or whose change was undone, is given back once another one is shown.
TEST_F(FramesOnDemand, AFrameWrittenAndNotStoredIsNeverGivenBack)
{
    const uint8_t pixel[3] = {1, 2, 3};
    struct Case {
        const char* what;
        bool mask;
        std::function<void(ABitmap&)> write;
        bool kept;
    };
    const Case cases[] = {
        {"only read", false, [](ABitmap&) {}, false},
        {"writeData", false, [&](ABitmap& b) { b.writeData(ARect(0, 0, 1, 1), pixel, -1); }, true},
        {"setBits on the raster", false,
         [&](ABitmap& b) {
             b.getFinalHTOBmp()->setBits(HTORect{1, 1, 2, 2}, pixel);
         },
         true},
        {"a writable row", false, [](ABitmap& b) { b.getFinalHTOBmp()->row(3)[5] ^= 0xFF; }, true},
        {"a result on top", false, [](ABitmap& b) { b.addResultBmp(b.getFinalHTOBmp()->clone().release()); },
         true},
        {"a result undone", false,
         [](ABitmap& b) {
             HTOBitmap* result = b.getFinalHTOBmp()->clone().release();
             b.addResultBmp(result);
             b.removeResultBmp(result);
             delete result;
         },
         false},
        {"the mask's writeData", true, [&](ABitmap& b) { b.writeData(ARect(0, 0, 1, 1), pixel, -1); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene scene;
        TempFolder dir;
        AVXImage* image = loadPattern(scene, dir, true);
        image->setCurrentFrame(0);
        const ABitmap* frame = image->getFrame(1);
        auto* part = const_cast<ABitmap*>(c.mask ? maskOf(frame) : frame);
        ASSERT_NE(part->getFinalHTOBmp(), nullptr);
        c.write(*part);
        const std::vector<uint8_t> written = pixelsOf(part);

        image->setCurrentFrame(2);
        EXPECT_EQ(part->arePixelsLoaded(), c.kept);
        EXPECT_EQ(pixelsOf(part), written);
    }
}

// A preview reads the frames one at a time: each goes back once drawn, but for an edited one.
TEST_F(FramesOnDemand, APreviewHoldsOneFrameAtATime)
{
    Scene scene;
    TempFolder dir;
    AVXImage* image = loadPattern(scene, dir, true);
    auto* edited = const_cast<ABitmap*>(image->getFrame(1));
    const uint8_t pixel[3] = {1, 2, 3};
    edited->writeData(ARect(0, 0, 1, 1), pixel, -1);
    std::vector<const ABitmap*> frames;
    for (int i = 0; i < image->getNumberOfFrames(); ++i)
        frames.push_back(image->getFrame(i));

    auto sheet = ABitmapContactSheetWriter::make(frames, AContactSheetOptions());
    ASSERT_TRUE(sheet) << sheet.reason();
    EXPECT_EQ(std::tuple(frames[0]->arePixelsLoaded(), maskOf(frames[2])->arePixelsLoaded(),
                         edited->arePixelsLoaded()),
              std::tuple(false, false, true));
    EXPECT_EQ(pixelAt(edited, 0, 0), std::vector<uint8_t>(pixel, pixel + 3));
}
