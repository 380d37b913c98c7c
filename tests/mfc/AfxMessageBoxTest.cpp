// Message boxes, file and colour dialogs: safe defaults, scripted answers and the log.
#include "mfc/AfxMessageBox.h"
#include "mfc/AfxMessageLog.h"
#include "mfc/CColorDialog.h"
#include "mfc/CFileDialog.h"
#include "mfc/CScriptedResponder.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;
using ::testing::ElementsAre;

TEST(AfxMessageBox, SafeAnswersWithoutAResponderAndEverythingLogged)
{
    // AfxSetResponder returns the responder it replaces, so the old one can be put back at the
    // end; with none installed, every box below takes its default answer.
    CResponder* previous = AfxSetResponder(nullptr);
    // The log is one shared instance, so it is emptied first to make the count of three cover only
    // the boxes shown here.
    AfxMessageLog::instance().clear();
    // Without a responder each box gets the answer that commits to least: OK when OK is the only
    // button, No for Yes/No, Cancel for OK/Cancel.
    EXPECT_EQ(AfxMessageBox("Unable to write view package to disk.", MB_ICONSTOP), IDOK);
    EXPECT_EQ(AfxMessageBox("Write view package a.vxv to disk?", MB_YESNO | MB_ICONQUESTION), IDNO);
    EXPECT_EQ(AfxMessageBox("Resize?", MB_OKCANCEL), IDCANCEL);
    const auto shown = AfxMessageLog::instance().messages();
    ASSERT_EQ(shown.size(), 3u);
    // The log keeps the type flags as passed: MB_YESNO (0x4) | MB_ICONQUESTION (0x20) gives 0x24.
    EXPECT_EQ(std::tuple(shown[1].text, shown[1].type, shown[1].answer),
              std::tuple("Write view package a.vxv to disk?", 0x24u, IDNO));
    AfxSetResponder(previous);
}

TEST(AfxMessageBox, ScriptedAnswersMatchByTextAndAreUsedUp)
{
    CScriptedResponder user;
    // The scope holds the responder by reference; declared after it, the scope is destroyed first.
    AfxResponderScope scope(user);
    // With no count given, a scripted answer is used once: the first "to disk?" box gets Yes and
    // the second falls back to No.
    user.answerMessage("to disk?", IDYES);
    // A count of 0 leaves the answer in place, so all three boxes in the loop get Yes.
    user.answerMessage("find it?", IDYES, 0);
    // Whichever boxes this would match, none of them offers Retry, so it is never used and the
    // stop box still gets OK.
    user.answerMessage("", IDRETRY);  // not offered by the boxes below

    EXPECT_EQ(AfxMessageBox("Write view package a.vxv to disk?", 0x24), IDYES);
    EXPECT_EQ(AfxMessageBox("Write view package b.vxv to disk?", 0x24), IDNO);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(AfxMessageBox("The view package x does not exist.\nDo you want to find it?", 0x24), IDYES);
    EXPECT_EQ(AfxMessageBox("Failed.", MB_ICONSTOP), IDOK);
}

TEST(CFileDialog, SaveAddsExtensionAndAsksBeforeReplacing)
{
    // The process id in the folder name keeps test processes running at the same time apart.
    const fs::path folder = fs::temp_directory_path() / ("gxmfc_file_" + std::to_string(getpid()));
    fs::create_directories(folder);
    std::ofstream(folder / "taken.tif") << "x";
    CScriptedResponder user;
    AfxResponderScope scope(user);
    AfxMessageLog::instance().clear();
    // The default extension is appended to this pick, so it names the file created above; the
    // replace question has no scripted answer, gets No, and the dialog takes the next queued file.
    user.addFile((folder / "taken").string());  // exists once .tif is added: refused below
    // The 2 is the filter the scripted user picked, which comes back in m_ofn.nFilterIndex.
    user.addFile((folder / "fresh").string(), 2);

    CFileDialog dlg(FALSE, "tif", "output.tif", OFN_OVERWRITEPROMPT | OFN_ENABLESIZING,
                    "TIFF files (*.tif)|*.tif;*.tiff|All Files (*.*)|*.*||");
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(std::tuple(dlg.GetPathName(), dlg.GetFileName(), dlg.GetFileTitle(), dlg.GetFileExt(),
                         dlg.m_ofn.nFilterIndex),
              std::tuple((folder / "fresh.tif").string(), "fresh.tif", "fresh", "tif", 2u));
    EXPECT_THAT(AfxMessageLog::instance().texts(),
                ElementsAre("taken.tif already exists.\nDo you want to replace it?"));

    ASSERT_EQ(user.fileRequests().size(), 2u);
    const FileDialogRequest& asked = user.fileRequests()[0];
    // 0x800002 is OFN_ENABLESIZING (0x800000) | OFN_OVERWRITEPROMPT (0x2); the filter text splits
    // on '|' into description and pattern pairs, the patterns split on ';', and "||" ends the
    // list, giving two filters.
    EXPECT_EQ(std::tuple(asked.open, asked.initialName, asked.defaultExtension, asked.flags,
                         asked.filters.size(), asked.filters[0].description, asked.filters[0].patterns),
              std::tuple(false, "output.tif", "tif", 0x800002u, 2u, "TIFF files (*.tif)",
                         std::vector<std::string>{"*.tif", "*.tiff"}));

    // Yes to the replace question keeps the existing file's name.
    user.answerMessage("already exists", IDYES);
    user.addFile((folder / "taken.tif").string());
    // A null initial name is allowed; the queued file supplies the name.
    CFileDialog again(FALSE, "tif", nullptr, OFN_OVERWRITEPROMPT);
    EXPECT_EQ(again.DoModal(), IDOK);
    EXPECT_EQ(again.GetFileName(), "taken.tif");
    fs::remove_all(folder);
}

TEST(CFileDialog, OpenRefusesMissingFilesAndCancels)
{
    CScriptedResponder user;
    AfxResponderScope scope(user);
    AfxMessageLog::instance().clear();
    // OFN_FILEMUSTEXIST makes a path that does not exist bring up the "File not found" box and ask
    // again, so the queued cancel ends the dialog.
    user.addFile("/nonexistent/gxmfc/a.vxv");
    user.addFileCancel();
    CFileDialog dlg(TRUE, "vxv", nullptr, OFN_FILEMUSTEXIST, "Vexel View Package (*.VXV)|*.vxv||");
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    // A cancelled dialog leaves the path empty.
    EXPECT_EQ(dlg.GetPathName(), "");
    EXPECT_THAT(AfxMessageLog::instance().texts(),
                ElementsAre("/nonexistent/gxmfc/a.vxv\nFile not found.\nCheck the file name and try again."));
    // Nothing queued: cancel.
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}
