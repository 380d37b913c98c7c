// A 3D image printed through the lens sheet: its print settings (with undo), the interlaced
// TIFF and the row-by-row path checked pixel by pixel on frames of solid colours, and
// bad input that must leave no file and the package's settings as they were.
#include "image/ImageTestSupport.h"

#include "doz/DozTestSupport.h"

#include "image/AVXProductionParams.h"
#include "package/AViewsPackageWrapper.h"

#include "host/model/ADatabase.h"
#include "host/model/ADocument.h"

#include "support/TiffFile.h"

#include <array>
#include <cmath>

using namespace imagetest;

namespace {

using Settings = AVXProductionParams;

const auto colourOf = [](int view) -> std::array<uint8_t, 3> {
    return {uint8_t(30 + view * 41), uint8_t(220 - view * 37), uint8_t((view * 97 + 11) % 256)};
};

ABitmap* solidBitmap(int width, int height, int view)
{
    auto* bitmap = new ABitmap();
    const auto c = colourOf(view);
    editest::paintSolid(*bitmap, width, height, c[0], c[1], c[2], 72);
    return bitmap;
}

// A 3D image (in the caller's hands, or a document's) of `views` solid frames.
TestImage* solidImage(int views, int width, int height)
{
    auto* image = new TestImage();
    AObList bitmaps;
    for (int v = 0; v < views; ++v)
        bitmaps.AddTail(solidBitmap(width, height, v));
    EXPECT_EQ(image->create(bitmaps, nullptr), 1);
    return image;
}

const auto current = editest::paramsOf;

// Checks that every pixel of print row y shows the view its place under the lens calls for.
void expectRowShowsViews(const std::vector<uint8_t>& row, int y, const AVXProductionParams& p, int views)
{
    for (int x = 0; x < int(row.size() / 3); ++x) {
        const auto c = colourOf(doztest::expectedView(p.m_rotate ? y : x, float(p.m_dpi), float(p.m_lpi),
                                                      views, p.m_horizontalFlip));
        ASSERT_TRUE(std::equal(c.begin(), c.end(), row.begin() + x * 3))
            << "pixel " << x << "," << y << " has " << int(row[size_t(x) * 3]) << ","
            << int(row[size_t(x) * 3 + 1]) << "," << int(row[size_t(x) * 3 + 2]);
    }
}

}  // namespace

TEST(AVXImageInterlace, SettingsGiveThePackageItsWidthAndTheImageItsResolution)
{
    TempFolder dir;
    std::unique_ptr<TestImage> image(solidImage(3, 2000, 4));
    ASSERT_EQ(image->saveAs(AFilePath(dir.str("Wide.vxv")), nullptr), 1);

    image->setProductionParams(Settings(10, 600, 40, 0, 1));
    EXPECT_DOUBLE_EQ(image->getYDPI(), 200.0);
    EXPECT_TRUE(image->isModified()) << "the package on disk no longer has these settings";
    EXPECT_EQ(image->isRotated(), 1) << "the flip setting, not rotate";
    image->setProductionParams(Settings(10, 600, 40, 1, 0));
    EXPECT_EQ(image->isRotated(), 0);

    // The settings travel with the package.
    ASSERT_EQ(image->save(nullptr), 1);
    auto wide = loaded(dir.str("Wide.vxv"));
    EXPECT_EQ(std::pair(current(*wide), wide->getXDPI()), std::pair(Settings(10, 600, 40, 1, 0), 200.0));

    // An image without a package has no settings and nothing to print.
    TestImage empty;
    AVXProductionParams untouched = Settings(3, 3, 3);
    empty.getProductionParams(untouched);
    EXPECT_EQ(untouched, Settings(3, 3, 3));
    EXPECT_EQ(empty.onSetProductionParams(Settings(10, 600, 40)), 0);
    EXPECT_EQ(empty.interlaceToTIFF(AFilePath(dir.str("none.tif")), 0, nullptr), 0);
    EXPECT_EQ(empty.prepareGetInterlaceImage(), 0);
    EXPECT_FALSE(empty.getLastErrorText().empty());
    EXPECT_FALSE(fs::exists(dir.path() / "none.tif"));
}

TEST(AVXImageInterlace, UserChangesAreUndoneAndRedoneAndUnusableOnesRefused)
{
    ADocument doc;
    TestImage* image = solidImage(2, 300, 10);
    ASSERT_EQ(doc.getDatabase()->insertChild(image), 1);
    AUndoList& undo = doc.getUndoList();
    const AVXProductionParams before = current(*image);  // 20 inches: 15 dpi

    ASSERT_EQ(image->onSetProductionParams(Settings(10, 720, 60, 1, 1)), 1);
    EXPECT_DOUBLE_EQ(image->getXDPI(), 30.0);
    ASSERT_EQ(undo.undo(), 1);
    EXPECT_EQ(current(*image), before);
    EXPECT_DOUBLE_EQ(image->getXDPI(), 15.0);
    ASSERT_EQ(undo.redo(), 1);
    EXPECT_EQ(current(*image), Settings(10, 720, 60, 1, 1));
    EXPECT_DOUBLE_EQ(image->getXDPI(), 30.0);
    // The frames draw as large as the image does: at its new resolution.
    for (int i = 0; i < image->getNumberOfFrames(); ++i)
        EXPECT_EQ(image->getFrame(i)->getBoundingBox(), image->getBoundingBox()) << "frame " << i;

    // Only the output name: nothing to do, nothing recorded.
    AVXProductionParams renamed = current(*image);
    renamed.m_finalImageFullName = AString("other.tif");
    EXPECT_EQ(image->onSetProductionParams(renamed), 0);
    EXPECT_EQ(undo.undoCount(), 1);
    // A value the package stores less exactly (720.3 in single precision), entered again.
    ASSERT_EQ(image->onSetProductionParams(Settings(10, 720.3, 60.01, 1, 1)), 1);
    EXPECT_EQ(image->onSetProductionParams(Settings(10, 720.3, 60.01, 1, 1)), 0);
    EXPECT_EQ(undo.undoCount(), 2);
    ASSERT_EQ(undo.undo(), 1);

    // Which settings are unusable and why is the record's own test; the image must ask it.
    for (const AVXProductionParams& bad : {Settings(10, std::nan(""), 50), Settings(10, 600, 601)}) {
        EXPECT_EQ(image->onSetProductionParams(bad), 0);
        EXPECT_FALSE(image->getLastErrorText().empty());
        EXPECT_EQ(image->setProductionParams(bad), 0);
        EXPECT_FALSE(image->getLastErrorText().empty());
        EXPECT_EQ(current(*image), Settings(10, 720, 60, 1, 1));
        EXPECT_DOUBLE_EQ(image->getXDPI(), 30.0);
    }
    EXPECT_EQ(undo.undoCount(), 1);

    // Without the undo flag the change happens but nothing is recorded.
    image->setObjectFlags(kObjRecordUndo, 0);
    EXPECT_EQ(image->onSetProductionParams(Settings(5, 300, 30)), 1);
    EXPECT_EQ(std::pair(undo.undoCount(), image->getXDPI()), std::pair(1, 60.0));
}

TEST(AVXImageInterlace, TiffAndRowsShowEveryViewUnderEveryLens)
{
    TempFolder dir;
    std::unique_ptr<TestImage> image(solidImage(4, 90, 30));
    // One inch at 400 DPI and 37.3 LPI, flipped, printed at 300: a fractional pitch four views share
    // unevenly.
    image->setProductionParams(Settings(1, 400, 37.3, 0, 1));
    const std::string path = dir.str("print.tif");
    ASSERT_EQ(image->interlaceToTIFF(AFilePath(path), 300, nullptr), 1) << image->getLastErrorText();
    const TiffFile tiff = readTiff(path);
    EXPECT_EQ(std::tuple(tiff.width, tiff.height, tiff.samples, tiff.xres, tiff.yres),
              std::tuple(300, 100, uint16_t(3), 300.0f, 300.0f));
    expectRowShowsViews(tiff.rows[57], 57, Settings(1, 300, 37.3, 0, 1), 4);
    // The package keeps its resolution and remembers where the print went.
    EXPECT_EQ(current(*image).m_dpi, 400.0);
    EXPECT_EQ(current(*image).m_finalImageFullName, path);

    image->setProductionParams(Settings(1, 300, 37.3, 0, 1));
    ASSERT_EQ(image->prepareGetInterlaceImage(), 1) << image->getLastErrorText();
    ASSERT_EQ(std::pair(image->getInterlaceWidth(), image->getInterlaceHeight()), std::pair(300, 100));
    std::vector<uint8_t> row(900);
    for (int y : {0, 99}) {
        image->readInterlaceData(ARect(0, y, 300, y + 1), row.data(), int(row.size()));
        EXPECT_EQ(row, tiff.rows[size_t(y)]) << "row " << y;
    }
    // From pixel 10 on: byte 30 of the row is the first byte copied.
    std::vector<uint8_t> part(60, 0xEE);
    image->readInterlaceData(ARect(10, 40, 30, 41), part.data(), 60);
    EXPECT_TRUE(std::equal(part.begin(), part.end(), tiff.rows[40].begin() + 30));
    // A read reaching past the row copies what the row has and leaves the rest alone.
    std::vector<uint8_t> tail(30, 0xEE);
    image->readInterlaceData(ARect(295, 7, 305, 8), tail.data(), 30);
    EXPECT_TRUE(std::equal(tail.begin(), tail.begin() + 15, tiff.rows[7].begin() + 885));
    EXPECT_EQ(std::count(tail.begin() + 15, tail.end(), 0xEE), 15);
    // Rows and pixels outside the image, and reads after done, copy nothing.
    const std::vector<uint8_t> sentinel(900, 0xEE);
    for (ARect outside :
         {ARect(0, -1, 300, 0), ARect(0, 100, 300, 101), ARect(-1, 5, 300, 6), ARect(300, 5, 301, 6)}) {
        row = sentinel;
        image->readInterlaceData(outside, row.data(), 900);
        EXPECT_EQ(row, sentinel);
    }
    image->doneGetInterlaceImage();
    image->readInterlaceData(ARect(0, 0, 300, 1), row.data(), 900);
    EXPECT_EQ(row, sentinel);
}

TEST(AVXImageInterlace, RowAccessBringsChangedFramesToThePackageFirst)
{
    TempFolder dir;
    std::unique_ptr<TestImage> image(solidImage(2, 40, 10));
    image->setProductionParams(Settings(1, 80, 40));  // two print pixels a lens, one a view
    ASSERT_EQ(image->saveAs(AFilePath(dir.str("Pair.vxv")), nullptr), 1);
    EXPECT_EQ(current(*image), Settings(1, 80, 40)) << "a save keeps the settings in memory";

    // Frame 0 becomes the colour of view 5.
    std::unique_ptr<ABitmap> recoloured(solidBitmap(40, 10, 5));
    const std::vector<uint8_t> pixels = pixelsOf(*recoloured);
    static_cast<ABitmap*>(image->frames().GetHead())->writeData(ARect(0, 0, 40, 10), pixels.data(), -1);
    image->setModified();

    ASSERT_EQ(image->prepareGetInterlaceImage(), 1) << image->getLastErrorText();
    std::vector<uint8_t> row(size_t(image->getInterlaceWidth()) * 3);
    image->readInterlaceData(ARect(0, 3, 80, 4), row.data(), int(row.size()));
    image->doneGetInterlaceImage();
    // View 0 lies at the right of each lens.
    EXPECT_TRUE(std::equal(row.begin() + 3, row.begin() + 6, colourOf(5).begin()));
    EXPECT_TRUE(std::equal(row.begin(), row.begin() + 3, colourOf(1).begin()));
    EXPECT_FALSE(image->isModified()) << "the package on disk was brought up to date";
    EXPECT_EQ(pixelsOf(*loaded(dir.str("Pair.vxv"))->getFrame(0)), pixels);

    // A package never saved under a name is printed from its working copy.
    std::unique_ptr<TestImage> unnamed(solidImage(2, 40, 10));
    unnamed->setProductionParams(Settings(1, 80, 40));
    EXPECT_EQ(unnamed->prepareGetInterlaceImage(), 1) << unnamed->getLastErrorText();
}

TEST(AVXImageInterlace, BadTargetsAndResolutionsFailWithoutAFile)
{
    TempFolder dir;
    std::unique_ptr<TestImage> image(solidImage(2, 30, 10));
    ASSERT_EQ(image->saveAs(AFilePath(dir.str("Own.vxv")), nullptr), 1);
    image->setProductionParams(Settings(1, 200, 20));
    const auto packageFiles = folderSnapshot(dir.path());
    const AVXProductionParams before = current(*image);
    std::string viewFile;
    for (const auto& file : packageFiles)
        if (fs::path(file.first).extension() != ".vxv")
            viewFile = file.first;
    ASSERT_FALSE(viewFile.empty());

    // Which settings are unusable is the record's test; a negative DPI is not "the package's", and the
    // last has fewer dots than lenses.
    for (auto [path, dpi] : {std::pair{dir.str("missing/out.tif"), 0.0},
                             {"/proc/gxv_interlace.tif", 0.0},
                             {dir.str(), 0.0},
                             {"", 0.0},
                             {dir.str("Own.vxv"), 0.0},
                             {dir.str(viewFile), 0.0},
                             {dir.str("out.tif"), -300.0},
                             {dir.str("out.tif"), 10.0}}) {
        EXPECT_EQ(image->interlaceToTIFF(AFilePath(path), dpi, nullptr), 0) << path << " " << dpi;
        EXPECT_FALSE(image->getLastErrorText().empty()) << path;
        EXPECT_EQ(current(*image), before);
        EXPECT_EQ(current(*image).m_finalImageFullName, "");
    }
    EXPECT_EQ(folderSnapshot(dir.path()), packageFiles) << "the package's files are untouched";
    EXPECT_FALSE(fs::exists("/proc/gxv_interlace.tif"));

    // Settings the library cannot use fail the row path too, with nothing to read.
    image->getWrapper()->getProductionParams()->SetLpi(500);
    EXPECT_EQ(image->prepareGetInterlaceImage(), 0);
    EXPECT_NE(image->getLastErrorText().find("finer"), std::string::npos) << image->getLastErrorText();
    std::vector<uint8_t> row(30, 0xEE);
    image->readInterlaceData(ARect(0, 0, 10, 1), row.data(), 30);
    EXPECT_EQ(std::count(row.begin(), row.end(), 0xEE), 30);
}
