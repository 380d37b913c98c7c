// The 3D image's record in a host document. The document holds no pixels: only the path of the
// package and the depth, then the figure part. Saving the document is when the user decides
// whether a changed package goes to disk; opening it looks for the package where it was, then
// beside the document (a folder moved with its packages), then asks the user.
//
// A record is always complete, so a document that goes on being written stays readable. An
// image whose package could not be found keeps referring to the stored path, so saving the
// document again does not drop it; only an image that never had a package to refer to
// writes no record, and the archive stores a null object in its place.
#include "image/AVXImage.h"

#include "base/VxClassNames.h"
#include "base/VxStringIds.h"

#include "host/core/AArchive.h"
#include "host/model/ADocument.h"
#include "host/formats/AImportFilter.h"
#include "host/tools/AMergeTool.h"
#include "host/progress/AProgressReporter.h"
#include "host/tools/AToolEngine.h"

#include "mfc/AfxMessageBox.h"
#include "ui/VxFailureBox.h"
#include "mfc/CFileDialog.h"

namespace {

constexpr const char* kAllFilesFilter = "|All Files (*.*)|*.*||";
constexpr const char* kPackageExtension = "vxv";

// Shows string id, with %s replaced by detail when given, and the reason on a second line;
// returns the button pressed.
int tell(unsigned id, const char* detail, UINT type, const std::string& reason = {})
{
    const AString text = AString::loadString(id);
    return showFailure(detail ? AString::format(text.c_str(), detail) : text, reason, type);
}

bool askYes(unsigned id, const char* detail)
{
    return tell(id, detail, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

// The same file name in the folder of the document being read; false when there is no such
// file (or no document file to look beside).
bool findBesideDocument(const AArchive& ar, const AFilePath& stored, AFilePath& found)
{
    const ADocument* document = ar.getDocument();
    if (!document || document->getFilePath().IsEmpty())
        return false;
    const AString name = stored.getFileName();
    if (name.IsEmpty())
        return false;
    AFilePath beside = document->getFilePath();
    beside.setFileName(name.c_str());
    if (!beside.exists() || beside.isDirectory())
        return false;
    found = beside;
    return true;
}

// Asks the user whether to look for the missing package and lets them pick files until one
// is a package file that exists; false when they decline or cancel.
bool askForPackage(const AString& stored, AFilePath& path)
{
    if (!askYes(vxres::kViewPackageDoesNotExist, stored.c_str()))
        return false;
    ATool* tool = AToolEngine::getAppEngine().getToolByName(AMergeTool::stgetClassName().c_str());
    auto* merge = dynamic_cast<AMergeTool*>(tool);
    if (!merge)
        return false;
    for (;;) {
        const int index = merge->promptForFile(path, "");
        if (index == AMergeTool::kPromptCancelled)
            return false;
        const AImportFilter* filter = AMergeTool::GetFilterByNameAndIndex(path, index);
        if (filter && filter->getClassName() == vxnames::kImportFilter && path.exists())
            return true;
    }
}

}  // namespace

AFilePath AVXImage::savePackageWithDocument()
{
    const AFilePath stored = m_filePath;
    if (!m_filePath.IsEmpty()) {
        if (isModified() && askYes(vxres::kWriteViewPackageToDisk, m_filePath.c_str())) {
            AProgressReporter progress(1, 1, vxres::kExporting);
            if (!save(&progress) && !progress.checkCancel())
                tell(vxres::kUnableToWriteViewPackage, nullptr, MB_ICONSTOP, m_lastError);
        }
        return stored;
    }
    AString filter = AString::loadString(vxres::kVexelViewPackageFilter);
    filter.Replace('\n', '|');
    filter += kAllFilesFilter;
    CFileDialog dialog(FALSE, kPackageExtension, getName().c_str(), OFN_OVERWRITEPROMPT, filter.c_str(),
                       nullptr);
    if (dialog.DoModal() == IDOK) {
        AProgressReporter progress(1, 1, vxres::kExporting);
        if (!saveAs(AFilePath(dialog.GetPathName()), &progress) && !progress.checkCancel())
            tell(vxres::kUnableToWriteViewPackage, nullptr, MB_ICONSTOP, m_lastError);
    }
    return m_filePath.GetFullPath();
}

int AVXImage::arcaSerialize(AArchive& ar)
{
    ar.TagStart();
    int result = 1;

    if (ar.isStoring()) {
        // Nothing to save; the image still refers to the package it was read with, if any.
        if (!isLoaded() && m_filePath.IsEmpty())
            return 0;
        const AFilePath stored = isLoaded() ? savePackageWithDocument() : m_filePath;
        ar.Tag(1);
        ar << AString(stored.str());
        ar.Tag(2);
        ar << m_depth;
    } else {
        AString storedText;
        ar.Tag(1);
        ar >> storedText;
        ar.Tag(2);
        ar >> m_depth;
        // A damaged record is the archive's to skip; nobody is asked about a path read from it.
        if (!ar.good())
            return 0;

        AFilePath path(storedText);
        bool found = path.exists();
        if (!found) {
            found = findBesideDocument(ar, path, path);
            if (!found)
                found = askForPackage(storedText, path);
        }
        if (!found) {
            result = 0;
        } else {
            AProgressReporter progress(0, 1, vxres::kLoadingViewPackage);
            if (!load(path, &progress, 0, 100)) {
                result = 0;
                if (!progress.checkCancel())
                    tell(vxres::kFailedToImportViewPackage, path.c_str(), MB_ICONSTOP, m_lastError);
            }
        }
        if (!isLoaded())
            m_filePath = AFilePath(storedText);
    }

    ar.Tag(0);
    if (!AFigure::arcaSerialize(ar))
        return 0;
    ar.TagEnd();
    updateFramesMatrices();
    return result;
}
