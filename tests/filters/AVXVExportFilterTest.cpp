// The views package export: one 3D image saved at the chosen path (and then referring to it),
// or one composite view flattened and saved there; selections it cannot export are refused
// without leaving anything at the path.
#include "support/CompositionTestSupport.h"

#include "filters/AVXVExportFilter.h"

#include "host/core/AFile.h"
#include "mfc/CDialog.h"
#include "ui/AFlattenOptionsDlg.h"

#include <gmock/gmock.h>

#include <fstream>
#include <memory>

using namespace comptest;
using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

namespace {

class ExportFilterTest : public CompositionTest {
protected:
    ExportFilterTest() { fs::create_directories(temp.path() / "out"); }

    // The host's export: the filter opens the target, then exports the selection (or the whole
    // document) into it.
    template <class What>
    int exportInto(const std::string& path, What* what)
    {
        AFilePath target(path);
        std::unique_ptr<AFile> file(filter.openFile(target));
        return file ? filter.exportFile(file.get(), what) : -1;
    }
    int exportSelection(const std::string& path) { return exportInto(path, &selection()); }
    int exportDocument(const std::string& path) { return exportInto(path, &document); }
    std::unique_ptr<AVXImage> loadBack(const std::string& path)
    {
        auto image = std::make_unique<AVXImage>();
        EXPECT_EQ(image->load(AFilePath(path), nullptr, 0, 100), 1) << path;
        return image;
    }

    AVXVExportFilter filter;
};

}  // namespace

TEST_F(ExportFilterTest, TheSelectedImageIsSavedAtThePathAndRefersToIt)
{
    AVXImage* image = place(solidImage(12, 8, kGreen, 20.0, 0.0, 0.0, 3), true);
    // Frames that differ from one another, so that their order shows after the round trip.
    for (int i = 0; i < 3; ++i) {
        const uint8_t shade[3] = {uint8_t(40 * i), uint8_t(7 + i), 99};
        const_cast<ABitmap*>(image->getFrame(i))->writeData(ARect(i, i, i + 1, i + 1), shade, -1);
    }
    image->setModified();
    auto* bitmap = new ABitmap();
    ASSERT_TRUE(bitmap->createBitmap(4, 4, 20, 20, 24, 1, 4, 0, nullptr));
    place(bitmap, true);  // other objects do not count
    const std::string path = temp.str("out/Leaves.vxv");
    // Whatever was at the path before is replaced.
    std::ofstream(path) << "not a package";

    EXPECT_EQ(exportSelection(path), 1);
    EXPECT_THAT(shownTexts(), IsEmpty());
    EXPECT_TRUE(AFilePath(path) == image->getFilePath());
    EXPECT_EQ(image->getName(), "Leaves");

    std::unique_ptr<AVXImage> back = loadBack(path);
    EXPECT_EQ(editest::framePixels(*back), editest::framePixels(*image));
    EXPECT_NE(pixelAt(*back->getFrame(2), 2, 2), kGreen);
}

TEST_F(ExportFilterTest, ACompositeViewIsFlattenedAndSavedWithTheChosenSettings)
{
    AVXComposition* composition =
        placeComposition({solidImage(40, 30, kRed), solidImage(10, 10, kGreen, 20.0, 0.5, 0.5)});
    const std::string path = temp.str("out/Scene.vxv");
    const auto before = temp.entries();

    user.addDialog(kRenderSettingsDialog,
                   DialogScript()
                       .then([](CDialog& d) {
                           EXPECT_EQ(d.control(AFlattenOptionsDlg::kNameEdit)->text, "Scene");
                           EXPECT_EQ(d.control(AFlattenOptionsDlg::kNumberOfViewsEdit)->text, "1");
                       })
                       .type(AFlattenOptionsDlg::kNumberOfViewsEdit, "4")
                       .type(AFlattenOptionsDlg::kLensLpiEdit, "40")
                       .type(AFlattenOptionsDlg::kResolutionEdit, "600")
                       .click(AFlattenOptionsDlg::kHorizontalRadio)
                       .ok());
    EXPECT_EQ(exportSelection(path), 1);
    EXPECT_THAT(shownTexts(), IsEmpty());
    std::unique_ptr<AVXImage> back = loadBack(path);
    EXPECT_EQ(back->getPackageType(), AVXImage::kPackageWithDepth);
    ASSERT_EQ(back->getNumberOfFrames(), 4);
    EXPECT_EQ(std::tuple(pixelAt(*back->getFrame(3), 10, 10), pixelAt(*back->getFrame(3), 9, 10)),
              std::tuple(kGreen, kRed));
    AVXProductionParams params;
    back->getProductionParams(params);
    EXPECT_EQ(params, AVXProductionParams(2.0, 600.0, 40.0, 0, 1));
    back.reset();
    // The flattened image lived only for the export: its working copy is gone.
    EXPECT_EQ(temp.entries(), before);

    // Cancel, and no prompt at all: the main package's single frame and its print.
    AVXProductionParams main;
    composition->getMainViewsPackage()->getProductionParams(main);
    user.addDialog(kRenderSettingsDialog, DialogScript().cancel());
    for (const char* name : {"out/Cancelled.vxv", "out/Quiet.vxv"}) {
        EXPECT_EQ(exportSelection(temp.str(name)), 1);
        back = loadBack(temp.str(name));
        EXPECT_EQ(back->getNumberOfFrames(), 1);
        back->getProductionParams(params);
        EXPECT_EQ(params, main);
        filter.setNoPrompt(1);
    }
    EXPECT_EQ(user.dialogRounds().size(), 2u);
}

TEST_F(ExportFilterTest, SelectionsThatAreNotOneImageExportNothing)
{
    place(solidImage(12, 8, kGreen), true);
    placeComposition({solidImage(40, 30, kRed)});
    const std::string path = temp.str("out/Both.vxv");

    EXPECT_EQ(exportSelection(path), 0);
    EXPECT_THAT(shownTexts(), ElementsAre("Please select only one 3D Image for export"));
    EXPECT_EQ(AfxMessageLog::instance().messages()[0].type, UINT(MB_OK));
    EXPECT_FALSE(fs::exists(path));

    // Nothing exportable: silently nothing.
    AfxMessageLog::instance().clear();
    selection().resetSelection(0);
    EXPECT_EQ(exportSelection(path), 0);
    EXPECT_THAT(shownTexts(), IsEmpty());
    EXPECT_FALSE(fs::exists(path));
}

TEST_F(ExportFilterTest, TheDocumentFormChoosesAmongTheVisibleObjectsOfThePage)
{
    AVXImage* shown = place(solidImage(12, 8, kGreen), false);
    AVXImage* hidden = place(solidImage(12, 8, kRed), false);
    hidden->setObjectFlags(kObjHidden, 1);
    const std::string path = temp.str("out/Page.vxv");
    EXPECT_EQ(exportDocument(path), 1);
    EXPECT_TRUE(AFilePath(path) == shown->getFilePath());
    EXPECT_THAT(shownTexts(), IsEmpty());

    // Two visible candidates: told, and nothing written.
    hidden->setObjectFlags(kObjHidden, 0);
    const std::string two = temp.str("out/Two.vxv");
    EXPECT_EQ(exportDocument(two), 0);
    EXPECT_THAT(shownTexts(), ElementsAre("Please select only one 3D Image for export"));
    EXPECT_FALSE(fs::exists(two));
}

TEST_F(ExportFilterTest, AFlattenThatIsRefusedIsToldAndLeavesNoFile)
{
    // A composite view that cannot be flattened is told like a failed save.
    placeComposition({solidImage(40, 30, kRed), solidImage(10, 10, kGreen, 20.0, 9.0, 0.0)});
    filter.setNoPrompt(1);
    const std::string path = temp.str("out/Astray.vxv");
    EXPECT_EQ(exportSelection(path), 0);
    EXPECT_THAT(shownTexts(), ElementsAre(AllOf(StartsWith("Failed to export view package " + path + ".\n"),
                                                HasSubstr("canvas"))));
    EXPECT_FALSE(fs::exists(path));
}
