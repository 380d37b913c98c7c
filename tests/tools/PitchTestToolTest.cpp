// The Pitch Test tool with a scripted user: the settings it remembers, the print written from
// them, the questions it asks and what it hands to the merge placement.
#include "tools/APitchTestTool.h"

#include "support/TempFolder.h"

#include "host/core/AClassRegistry.h"
#include "host/model/ADocView.h"
#include "host/model/ADocument.h"
#include "host/core/AFile.h"
#include "host/formats/AImportFilter.h"
#include "mfc/AfxMessageLog.h"
#include "mfc/CScriptedResponder.h"

#include <gmock/gmock.h>
#include "support/TiffFile.h"
#include "ui/AVXPitchTestDlg.h"

#include <filesystem>

namespace fs = std::filesystem;
namespace {

// The scripted responder picks the script for a dialog by this ID.
constexpr UINT kSettingsDialog = AVXPitchTestDlg::IDD;

// Places *.tif files as a 2 x 1 inch box, so the tool has something to hand to the placement.
class BoxTiffFilter : public AImportFilter {
public:
    // The description's second line is the file pattern, so only .tif paths find this filter.
    BoxTiffFilter()
    {
        setDescription("Test TIFF boxes\n*.tif");
        setPriority(1);  // before the host's own picture filter
    }
    // Factory handed to AClassRegistry when the filter is registered.
    static ARoot* make() { return new BoxTiffFilter(); }
    // Must match the name registered and unregistered in the import test.
    const AString& getClassName() const override
    {
        static const AString name("PitchToolTestTiffFilter");
        return name;
    }
    ARoot* createInstance() const override { return new BoxTiffFilter(); }
    // A null or empty file yields an empty box; otherwise the 2 x 1 box becomes the known width
    // 2.0 and height 1.0 the tool reports.
    AFRect getBoundingBox(AFile* file, ADocument*) override
    {
        return file && file->GetLength() > 0 ? AFRect(0, 0, 2, 1) : AFRect();
    }
};

class PitchTestToolTest : public ::testing::Test {
protected:
    // The message log is a singleton, so counts from earlier tests are cleared first.
    void SetUp() override { AfxMessageLog::instance().clear(); }

    // Small, quick prints: two strips half an inch wide.
    APitchTestTool::Settings smallPrint(const std::string& path) const
    {
        // Fields not named keep their defaults.
        return {.outputFile = path, .stripCount = 2, .stripWidth = 0.5, .stripHeight = 0.25};
    }

    TempFolder dir;
    CScriptedResponder user;
    // Declared after user, so it is destroyed first and the responder is removed before user goes
    // away.
    AfxResponderScope scope{user};
};

}  // namespace

TEST_F(PitchTestToolTest, RendersAtTheTiffDpiAndRemembersThePrinterDpi)
{
    APitchTestTool tool;

    const std::string out = dir.str("pitch.tif");
    // Focusing the output DPI field shows it has taken the typed printer DPI of 720 before it is
    // overwritten with 1440.
    user.addDialog(
        kSettingsDialog,
        DialogScript()
            .type(AVXPitchTestDlg::kOutputFileEdit, out)
            .type(AVXPitchTestDlg::kPrinterDpiEdit, "720")
            .focus(AVXPitchTestDlg::kOutputDpiEdit)
            .then([](CDialog& d) { EXPECT_EQ(d.control(AVXPitchTestDlg::kOutputDpiEdit)->text, "720"); })
            .type(AVXPitchTestDlg::kOutputDpiEdit, "1440")
            .type(AVXPitchTestDlg::kStripsEdit, "2")
            .type(AVXPitchTestDlg::kStripWidthEdit, "0.5")
            .type(AVXPitchTestDlg::kStripHeightEdit, "0.25")
            .check(AVXPitchTestDlg::kRleCheck, true)
            .ok());
    user.answerMessage("import", IDNO);

    EXPECT_EQ(tool.onToolStart(), 1);
    EXPECT_TRUE(tool.hasEnded());
    ASSERT_EQ(AfxMessageLog::instance().size(), 1u);
    const AfxShownMessage shown = AfxMessageLog::instance().messages()[0];
    EXPECT_EQ(
        std::pair(shown.text, shown.type),
        std::pair(std::string("Do you want to import pitch test image?"), UINT(MB_YESNO | MB_ICONQUESTION)));
    // Answering No leaves the print where it was written.
    EXPECT_FLOAT_EQ(readTiff(out).xres, 1440.0f);
    // Answering No means nothing is handed to the placement.
    EXPECT_FALSE(tool.hasHandles());
    // The printer DPI is remembered, not the 1440 used for the TIFF.
    EXPECT_EQ(std::tuple(tool.settings().outputFile, tool.settings().printerDpi, tool.settings().rleCompress),
              std::tuple(out, 720.0, 1));

    // Next time both fields offer the printer DPI; Cancel changes nothing and writes nothing.
    fs::remove(out);
    user.addDialog(kSettingsDialog,
                   DialogScript()
                       .then([](CDialog& d) {
                           EXPECT_EQ(d.control(AVXPitchTestDlg::kPrinterDpiEdit)->text, "720");
                           EXPECT_EQ(d.control(AVXPitchTestDlg::kOutputDpiEdit)->text, "720");
                       })
                       .type(AVXPitchTestDlg::kStripsEdit, "5")
                       .cancel());
    // Cancel also returns 1.
    EXPECT_EQ(tool.onToolStart(), 1);
    EXPECT_FALSE(fs::exists(out));
    // The 5 typed before Cancel is dropped.
    EXPECT_EQ(tool.settings().stripCount, 2);
    // Every queued dialog and answer has been used.
    EXPECT_EQ(user.unusedScripts(), 0u);
}

TEST_F(PitchTestToolTest, AFailedPrintIsReportedAndItsSettingsKept)
{
    // The file, the strips, and what the message's second line names.
    for (auto [path, strips, reason] : {std::tuple(dir.str("no/such/folder/pitch.tif"), "2", "folder"),
                                        {"q:\\pitch.tif", "2", "q:\\pitch.tif\" is not a file name"},
                                        {dir.str("none.tif"), "0", "Number of strips must be at least 1"}}) {
        SCOPED_TRACE(path);
        // Each round expects exactly one message, so the log is cleared per path.
        AfxMessageLog::instance().clear();
        APitchTestTool tool;
        // These settings are replaced by what is typed, so unused.tif is never written.
        tool.setSettings(smallPrint(dir.str("unused.tif")));
        user.addDialog(kSettingsDialog, DialogScript()
                                            .type(AVXPitchTestDlg::kOutputFileEdit, path)
                                            .type(AVXPitchTestDlg::kStripsEdit, strips)
                                            .ok());
        EXPECT_EQ(tool.onToolStart(), 1);
        EXPECT_TRUE(tool.hasEnded());
        const auto shown = AfxMessageLog::instance().messages();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_THAT(shown[0].text,
                    ::testing::AllOf(::testing::StartsWith("Failed to create pitch test image\n"),
                                     ::testing::HasSubstr(reason)));
        EXPECT_EQ(shown[0].type, MB_ICONSTOP);
        // The failing path and strip count are kept, so the next dialog offers them again; stoi
        // turns "0" or "2" into the count.
        EXPECT_EQ(std::pair(tool.settings().outputFile, tool.settings().stripCount),
                  std::pair(path, std::stoi(strips)));
    }
    // None of the three failures left a file behind.
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST_F(PitchTestToolTest, ImportHandsTheWrittenFileToThePlacement)
{
    // Without a filter for the file there is nothing to place: 0, and the tool is left running.
    {
        APitchTestTool tool;
        tool.setSettings(smallPrint(dir.str("pitch.bin")));
        user.addDialog(kSettingsDialog, DialogScript().ok());
        user.answerMessage("import", IDYES);
        // The print is still written, but with no filter for .bin the tool returns 0 and keeps
        // running.
        EXPECT_EQ(tool.onToolStart(), 0);
        EXPECT_FALSE(tool.hasEnded());
        EXPECT_TRUE(fs::exists(dir.str("pitch.bin")));
    }

    // Makes BoxTiffFilter available to the merge placement for .tif files.
    AClassRegistry::registerClass("PitchToolTestTiffFilter", &BoxTiffFilter::make, kExportImportFilter);
    ADocument document;
    ADocView view(&document);
    // The origin (3, 4) is expected back as the last mouse location once the file is handed over.
    view.getScreenInfo().setOrigin(AFPoint(3, 4));
    ADocView::SetActiveView(&view);

    APitchTestTool tool;
    tool.setSettings(smallPrint(dir.str("pitch.tif")));
    user.addDialog(kSettingsDialog, DialogScript().ok());
    user.answerMessage("import", IDYES);
    EXPECT_EQ(tool.onToolStart(), 1);
    // The filter is chosen by name, and the size comes from the 2 x 1 box.
    EXPECT_EQ(std::tuple(tool.hasEnded(), tool.hasHandles(), tool.getFilePath().str(), tool.getFilterIndex(),
                         tool.hasKnownSize(), tool.getKnownWidth(), tool.getKnownHeight()),
              std::tuple(false, true, dir.str("pitch.tif"), AMergeTool::kFilterByName, true, 2.0, 1.0));
    EXPECT_EQ(ATool::m_LastMouseLoc, AFPoint(3, 4));

    // The active view and the registration outlive this test, so both are undone before the
    // document and view go out of scope.
    ADocView::SetActiveView(nullptr);
    AMergeTool::releaseFilters();
    AClassRegistry::unregisterClass("PitchToolTestTiffFilter");
}
