// The 3D image's record in a host document. The document holds no pixels: only the path of the
// package and the depth, then the figure part. Saving the document is when the user decides
// whether a changed package goes to disk; opening it looks for the package where it was, then
// beside the document (a folder moved with its packages), then asks the user through the
// questions the user-facing layer installed.
//
// A record is always complete, so a document that goes on being written stays readable. An
// image whose package could not be found keeps referring to the stored path, so saving the
// document again does not drop it; only an image that never had a package to refer to
// writes no record, and the archive stores a null object in its place.
#include "image/AVXImage.h"
#include "image/AVXPackageQuestions.h"

#include "base/VxStringIds.h"

#include "host/core/AArchive.h"
#include "host/model/ADocument.h"
#include "host/progress/AProgressReporter.h"

namespace {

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

void tellFailure(unsigned id, const char* detail, const std::string& reason)
{
    if (AVXPackageQuestions* questions = AVXPackageQuestions::installed())
        questions->tellFailure(id, detail, reason);
}

}  // namespace

AFilePath AVXImage::savePackageWithDocument()
{
    AVXPackageQuestions* questions = AVXPackageQuestions::installed();
    const AFilePath stored = m_filePath;
    if (!m_filePath.IsEmpty()) {
        if (isModified() && questions && questions->writeChangedPackage(m_filePath)) {
            AProgressReporter progress(1, 1, vxres::kExporting);
            if (!save(&progress) && !progress.checkCancel())
                tellFailure(vxres::kUnableToWriteViewPackage, nullptr, m_lastError);
        }
        return stored;
    }
    AFilePath chosen;
    if (questions && questions->choosePackageFile(getName(), chosen)) {
        AProgressReporter progress(1, 1, vxres::kExporting);
        if (!saveAs(chosen, &progress) && !progress.checkCancel())
            tellFailure(vxres::kUnableToWriteViewPackage, nullptr, m_lastError);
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
            AVXPackageQuestions* questions = AVXPackageQuestions::installed();
            if (!found && questions)
                found = questions->findMissingPackage(storedText, path);
        }
        if (!found) {
            result = 0;
        } else {
            AProgressReporter progress(0, 1, vxres::kLoadingViewPackage);
            if (!load(path, &progress, 0, 100)) {
                result = 0;
                if (!progress.checkCancel())
                    tellFailure(vxres::kFailedToImportViewPackage, path.c_str(), m_lastError);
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
