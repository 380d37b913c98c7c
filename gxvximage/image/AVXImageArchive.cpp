// A 3D image's record in a host document; see AVXImageArchive.h.
#include "image/AVXImageArchive.h"

#include "image/AVXImage.h"
#include "image/AVXImagePackage.h"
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

int AVXImageArchive::told(const gxv::Status& status, AProgressReporter& progress, unsigned id,
                          const char* detail)
{
    if (status)
        return 1;
    m_image.m_lastError = status.reason();
    // The user who stopped the work needs no message about it.
    if (!status.isCancelled() && !progress.checkCancel())
        tellFailure(id, detail, status.reason());
    return 0;
}

AFilePath AVXImageArchive::savePackageWithDocument()
{
    AVXPackageQuestions* questions = AVXPackageQuestions::installed();
    const AFilePath stored = m_image.m_filePath;
    if (!stored.IsEmpty()) {
        if (m_image.isModified() && questions && questions->writeChangedPackage(stored)) {
            AProgressReporter progress(1, 1, vxres::kExporting);
            told(AVXImagePackage(m_image).save(&progress), progress, vxres::kUnableToWriteViewPackage,
                 nullptr);
        }
        return stored;
    }
    AFilePath chosen;
    if (questions && questions->choosePackageFile(m_image.getName(), chosen)) {
        AProgressReporter progress(1, 1, vxres::kExporting);
        told(AVXImagePackage(m_image).saveAs(chosen, &progress), progress, vxres::kUnableToWriteViewPackage,
             nullptr);
    }
    return m_image.m_filePath.GetFullPath();
}

int AVXImageArchive::exchange(AArchive& ar)
{
    if (!ar.isStoring())
        return read(ar);
    // Nothing to save; the image still refers to the package it was read with, if any.
    if (!m_image.isLoaded() && m_image.m_filePath.IsEmpty())
        return -1;
    const AFilePath stored = m_image.isLoaded() ? savePackageWithDocument() : m_image.m_filePath;
    ar.Tag(1);
    ar << AString(stored.str());
    ar.Tag(2);
    ar << m_image.m_depth;
    return 1;
}

int AVXImageArchive::read(AArchive& ar)
{
    AString storedText;
    ar.Tag(1);
    ar >> storedText;
    ar.Tag(2);
    ar >> m_image.m_depth;
    // A damaged record is the archive's to skip; nobody is asked about a path read from it.
    if (!ar.good())
        return -1;

    AFilePath path(storedText);
    bool found = path.exists();
    if (!found) {
        found = findBesideDocument(ar, path, path);
        AVXPackageQuestions* questions = AVXPackageQuestions::installed();
        if (!found && questions)
            found = questions->findMissingPackage(storedText, path);
    }
    int result = 0;
    if (found) {
        AProgressReporter progress(0, 1, vxres::kLoadingViewPackage);
        result = told(AVXImagePackage(m_image).load(path, &progress, 0, 100), progress,
                      vxres::kFailedToImportViewPackage, path.c_str());
    }
    if (!m_image.isLoaded())
        m_image.m_filePath = AFilePath(storedText);
    return result;
}
