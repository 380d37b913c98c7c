/*
 * Answers the image's package questions with the host's dialogs. One global instance is installed
 * through AVXPackageQuestions::install while the module's statics are set up. Each override turns
 * a string-resource ID into a message box, a save-file dialog or the Merge tool's file prompt.
 */
#include "tools/PackageQuestionBoxes.h"

#include "base/VxClassNames.h"
#include "base/VxStringIds.h"

#include "host/formats/AImportFilter.h"
#include "host/tools/AMergeTool.h"
#include "host/tools/AToolEngine.h"

#include "mfc/AfxMessageBox.h"
#include "mfc/CFileDialog.h"
#include "ui/VxFailureBox.h"

namespace {

constexpr const char* kAllFilesFilter = "|All Files (*.*)|*.*||";
constexpr const char* kPackageExtension = "vxv";

// Shows string id, with %s replaced by detail when given, and the reason on a second line;
// returns the button pressed.
int tell(unsigned id, const char* detail, UINT type, const std::string& reason = {})
{
    const AString text = AString::loadString(id);
    // %s is filled only when detail is non-null; otherwise the loaded text is shown as it is.
    return showFailure(detail ? AString::format(text.c_str(), detail) : text, reason, type);
}

bool askYes(unsigned id, const char* detail)
{
    return tell(id, detail, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

PackageQuestionBoxes g_boxes;

[[maybe_unused]] const bool installed = [] {
    AVXPackageQuestions::install(&g_boxes);
    return true;
}();

}  // namespace

bool PackageQuestionBoxes::writeChangedPackage(const AFilePath& path)
{
    return askYes(vxres::kWriteViewPackageToDisk, path.c_str());
}

bool PackageQuestionBoxes::choosePackageFile(const AString& name, AFilePath& path)
{
    AString filter = AString::loadString(vxres::kVexelViewPackageFilter);
    // The resource filter separates its parts with newlines where the file dialog wants bars.
    // Appending the all-files pair ends the filter with the double bar.
    filter.Replace('\n', '|');
    filter += kAllFilesFilter;
    CFileDialog dialog(FALSE, kPackageExtension, name.c_str(), OFN_OVERWRITEPROMPT, filter.c_str(), nullptr);
    if (dialog.DoModal() != IDOK)
        return false;
    path = AFilePath(dialog.GetPathName());
    return true;
}

// Lets the user pick files until one is a package file that exists.
bool PackageQuestionBoxes::findMissingPackage(const AString& stored, AFilePath& path)
{
    if (!askYes(vxres::kViewPackageDoesNotExist, stored.c_str()))
        return false;
    ATool* tool = AToolEngine::getAppEngine().getToolByName(AMergeTool::stgetClassName().c_str());
    auto* merge = dynamic_cast<AMergeTool*>(tool);
    // Without the Merge tool the search gives up as if cancelled.
    if (!merge)
        return false;
    for (;;) {
        const int index = merge->promptForFile(path, "");
        if (index == AMergeTool::kPromptCancelled)
            return false;
        const AImportFilter* filter = AMergeTool::GetFilterByNameAndIndex(path, index);
        // A file is accepted only if its filter is this module's import filter and the file
        // exists; any other pick reopens the prompt.
        if (filter && filter->getClassName() == vxnames::kImportFilter && path.exists())
            return true;
    }
}

void PackageQuestionBoxes::tellFailure(unsigned id, const char* detail, const std::string& reason)
{
    tell(id, detail, MB_ICONSTOP, reason);
}
