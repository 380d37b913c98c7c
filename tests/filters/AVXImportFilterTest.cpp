// The views package import filter: which files it takes, the size text, the preview drawn
// into the host's file dialog, and imports through the host's merge tool, failed ones included.
#include "filters/AVXImportFilter.h"

#include "support/VxDocumentTestSupport.h"

#include "host/model/ADatabase.h"
#include "host/model/ADocView.h"
#include "host/model/ADocument.h"
#include "host/core/AFile.h"
#include "host/model/AOffscreenDevice.h"
#include "support/RecordingProgress.h"
#include "host/tools/AToolEngine.h"

#include <gmock/gmock.h>

using namespace vxdoc;

namespace {

// A package whose first view is red over blue (top half, bottom half) and whose second view
// is green, so the preview shows which view it drew and which way up.
std::string twoColourPackage(const TempFolder& dir, int width, int height)
{
    AObList views;
    for (int view = 0; view < 2; ++view) {
        auto* bitmap = new ABitmap();
        EXPECT_TRUE(bitmap->createBitmap(width, height, 72, 72, 24, 1, 4, 0, nullptr));
        std::vector<uint8_t> row(size_t(width) * 3);
        for (int y = 0; y < height; ++y) {
            // For a height of 200, view 0 has rows 0 to 99 red (255, 0, 0) and rows 100 to 199
            // blue (0, 0, 255); view 1 is green in every row.
            const uint8_t colour[3] = {uint8_t(view == 0 && y < height / 2 ? 255 : 0),
                                       uint8_t(view ? 255 : 0),
                                       uint8_t(view == 0 && y >= height / 2 ? 255 : 0)};
            for (int x = 0; x < width; ++x)
                std::copy(colour, colour + 3, row.begin() + x * 3);
            // Each call writes one whole row, a rectangle from y to y + 1 spanning the full width,
            // with 3 bytes per pixel.
            bitmap->writeData(ARect(0, y, width, y + 1), row.data(), -1);
        }
        views.AddTail(bitmap);
    }
    AVXImage image;
    // create and saveAs report success as 1 in this API, so the package is on disk before the path
    // is returned.
    EXPECT_EQ(image.create(views, nullptr), 1);
    const std::string path = dir.str("preview.vxv");
    EXPECT_EQ(image.saveAs(AFilePath(path), nullptr), 1);
    return path;
}

std::vector<uint8_t> colourAt(const AOffscreenDevice& device, int x, int y)
{
    // The first three bytes of the pixel are compared against the colour constants in the order
    // the device stores them.
    const uint8_t* p = device.pixel(x, y);
    return {p[0], p[1], p[2]};
}

const std::vector<uint8_t> kWhite{255, 255, 255}, kRed{255, 0, 0}, kBlue{0, 0, 255};

class AVXImportFilterTest : public ::testing::Test {
protected:
    // The shared message log is emptied before each test, so the count checked later covers only
    // this test's messages.
    void SetUp() override { AfxMessageLog::instance().clear(); }

    // Starts the host's merge tool on path in a new document and clicks at point.
    int mergeAt(const std::string& path, AFPoint point)
    {
        // The view is made active only while the tool runs and is cleared afterwards, so nothing
        // keeps a pointer to this fixture's view once the test ends.
        ADocView::SetActiveView(&view);
        tool = dynamic_cast<AMergeTool*>(engine.getToolByName("AMergeTool"));
        EXPECT_NE(tool, nullptr);
        tool->setFilePath(AFilePath(path));
        EXPECT_EQ(engine.startTool(tool), 1);
        // The click's return value is what the tests check: 1 when the package was placed, 0 when
        // nothing was imported.
        const int result = tool->onButtonDown(point, 0);
        ADocView::SetActiveView(nullptr);
        return result;
    }

    // Members are built in declaration order and destroyed in reverse, so doc exists before view
    // takes its address, and moduleClasses outlives everything declared after it.
    ModuleClassesScope moduleClasses;
    TempFolder dir;
    ADocument doc;
    ADocView view{&doc};
    AToolEngine engine;
    AMergeTool* tool = nullptr;
};

}  // namespace

TEST(AVXImportFilterFiles, OnlyVxvFilesAreTakenAndTheirSizeIsShownInWholeUnits)
{
    AVXImportFilter filter;
    const std::pair<const char*, bool> names[] = {
        {"scene.vxv", true},      {"SCENE.VXV", true},      {"a.b.VxV", true},
        {"/folder.x/.vxv", true}, {"scene.vxv.bak", false}, {"scene.tif", false},
        {"vxv", false},           {"xvxv", false},          {"", false}};
    // Only a final extension of .vxv counts, in any case: a file named just ".vxv" is taken, while
    // "vxv", "xvxv" and ".vxv.bak" are not.
    for (const auto& [name, taken] : names) {
        AFilePath path(name);
        EXPECT_EQ(filter.isFileSupported(path, 0) != 0, taken) << name;
    }

    // clang-format off
    const std::pair<uint64_t, const char*> sizes[] = {
        {0, "1K"}, {2047, "1K"}, {2048, "2K"}, {1048575, "1023K"}, {1048576, "1M"}, {5000000, "4M"}, {uint64_t(5) << 32, "20480M"}};
    // clang-format on
    for (const auto& [bytes, text] : sizes)
        EXPECT_EQ(AVXImportFilter::sizeText(bytes), text) << bytes;
}

TEST(AVXImportFilterFiles, PreviewFitKeepsTheAspectAndGivesTheBottomLeftCorner)
{
    struct Case {
        unsigned w, h;
        double rectW, rectH;
        double scale, x, y;
    };
    // For 200 x 400 into 100 x 100, scale = 400 / 100 = 4, the fitted width is 200 / 4 = 50, so x
    // = (100 - 50) / 2 = 25; y = 100 is the rectangle's bottom edge.
    const Case cases[] = {
        {200, 400, 100, 100, 4, 25, 100},  // taller: full height, centred horizontally
        {60, 60, 30, 30, 2, 0, 30},        // equal aspects take the second rule
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        const auto fit = AVXImportFilter::fitPreview(c.w, c.h, c.rectW, c.rectH);
        EXPECT_EQ(std::tuple(fit.valid, fit.scale, fit.x, fit.y), std::tuple(true, c.scale, c.x, c.y));
    }
    // An image with zero width cannot be fitted, so the result is marked invalid.
    EXPECT_FALSE(AVXImportFilter::fitPreview(0, 10, 10, 10).valid);
}

TEST_F(AVXImportFilterTest, PreviewDrawsTheFirstViewCentredOnWhite)
{
    AFile file;
    ASSERT_TRUE(file.Open(AFilePath(twoColourPackage(dir, 400, 200)), AFile::kRead));
    AVXImportFilter filter;

    // A 400 x 200 view in a 100 x 100 rectangle scales by 4 to 100 x 50, filling rows 25 to 75;
    // red should cover rows 25 to 50 and blue rows 50 to 75.
    AOffscreenDevice wide(nullptr, AFRect(0, 0, 100, 100), 0, 24);
    // The device starts black, so the white expected at (50, 10) and (50, 90) shows that the
    // preview paints the area around the image.
    wide.Fill(0, 0, 0);
    ASSERT_EQ(filter.getPreviewImage(&wide, &file, AFRect(0, 0, 100, 100)), 1);
    EXPECT_EQ(std::tuple(colourAt(wide, 50, 10), colourAt(wide, 2, 45), colourAt(wide, 97, 70),
                         colourAt(wide, 50, 90)),
              std::tuple(kWhite, kRed, kBlue, kWhite));

    // Not a package, or an empty rectangle: nothing drawn.
    AOffscreenDevice device(nullptr, AFRect(0, 0, 10, 10), 0, 24);
    device.Fill(1, 2, 3);
    // An empty rectangle and a file that is not a package both return 0, and the device keeps its
    // fill of 1, 2, 3 because neither call drew anything.
    EXPECT_EQ(filter.getPreviewImage(&device, &file, AFRect(0, 0, 0, 10)), 0);
    std::ofstream(dir.str("junk.vxv")) << "junk";
    AFile junk;
    ASSERT_TRUE(junk.Open(AFilePath(dir.str("junk.vxv")), AFile::kRead));
    EXPECT_EQ(filter.getPreviewImage(&device, &junk, AFRect(0, 0, 10, 10)), 0);
    EXPECT_EQ(colourAt(device, 5, 5), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_TRUE(shownTexts().empty());
}

TEST_F(AVXImportFilterTest, HostImportPlacesThePackageAtThePointAndLeavesItWhereItIs)
{
    const std::string path = dir.str("harbour.vxv");
    // Only the files on disk are needed, so the returned image is deleted at once; it has 3
    // frames, which the frame count below expects.
    delete savedImage(path, 3, 12, 8);
    // Comparing against this snapshot shows that importing neither copies, moves nor adds files
    // next to the package.
    const auto before = folderSnapshot(dir.path());

    ASSERT_EQ(mergeAt(path, AFPoint(2, 3)), 1);
    ASSERT_EQ(doc.getDatabase()->getChildCount(), 1);
    auto* image = dynamic_cast<AVXImage*>(doc.getDatabase()->getChildAt(0));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(std::pair(image->getNumberOfFrames(), image->getFilePath()), std::pair(3, AFilePath(path)));
    const AFRect box = image->getBoundingBox();
    // The bounding box's left and top edges fall on the clicked point (2, 3).
    EXPECT_EQ(std::tuple(box.left, box.top, box.right), std::tuple(2.0, 3.0, 4.0));
    // Frame 2 carries the same matrix as the image, so the frames are placed together with it.
    EXPECT_EQ(image->getFrame(2)->getMatrix(), image->getMatrix());
    EXPECT_EQ(folderSnapshot(dir.path()), before);
    EXPECT_TRUE(shownTexts().empty());
}

TEST_F(AVXImportFilterTest, PackageWithMissingViewsImportsNothingAndSaysSo)
{
    const std::string path = dir.str("harbour.vxv");
    delete savedImage(path, 2, 10, 6);
    // Removing every file except the manifest leaves a package whose views are all missing.
    for (const auto& entry : fs::directory_iterator(dir.path()))
        if (entry.path().extension() != ".vxv")
            fs::remove(entry.path());
    const auto before = folderSnapshot(dir.path());

    EXPECT_EQ(mergeAt(path, AFPoint(0, 0)), 0);
    EXPECT_EQ(doc.getDatabase()->getChildCount(), 0);
    // A failed import leaves no undo entry as well as no child in the document.
    EXPECT_FALSE(doc.getUndoList().canUndo());
    ASSERT_EQ(AfxMessageLog::instance().size(), 1u);
    const AfxShownMessage shown = AfxMessageLog::instance().messages()[0];
    // The reason names the first view that is missing.
    EXPECT_THAT(shown.text,
                ::testing::AllOf(::testing::StartsWith("Failed to import view package " + path + ".\n"),
                                 ::testing::HasSubstr("harbour-g1-0001.tif")));
    // The failure is shown with a single OK button and the stop icon.
    EXPECT_EQ(shown.type, MB_OK | MB_ICONSTOP);
    EXPECT_EQ(folderSnapshot(dir.path()), before);
}

TEST_F(AVXImportFilterTest, CancelledImportIsNotReportedAsAFailure)
{
    const std::string path = dir.str("harbour.vxv");
    delete savedImage(path, 3, 10, 6);
    ARecordingProgress progress;
    // The progress sink asks to cancel at its first check and is installed only for the scope of
    // sink.
    progress.cancelAtCheck(1);
    AScopedProgressSink sink(&progress);

    AFile file;
    ASSERT_TRUE(file.Open(AFilePath(path), AFile::kRead));
    AVXImportFilter filter;
    EXPECT_EQ(filter.importFile(&file, AFPoint(0, 0), nullptr), nullptr);
    // A check count above zero shows that the import reached the progress checks and was stopped
    // by the cancel, not by an earlier failure; the empty message list shows that a cancel is not
    // reported as one.
    EXPECT_GT(progress.checkCount(), 0);
    EXPECT_TRUE(shownTexts().empty());
}
