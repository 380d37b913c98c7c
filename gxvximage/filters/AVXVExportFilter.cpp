/*
 * Writes a 3D image, or a flattened composite view, as a views package at the path the host chose.
 * The host first calls openFile, which records in m_createdFile any file it made new. The
 * exportFile overloads then narrow a selection or a document to one candidate, close the host's
 * file and let the image save itself at that path. A failed image or composite export goes through
 * dropCreatedFile, which removes the empty file openFile made, and reportFailure tells the user
 * unless the progress was cancelled.
 */
#include "filters/AVXVExportFilter.h"

#include "fault/FileGate.h"

#include "base/VxClassNames.h"

#include "composition/AVXComposition.h"
#include "composition/AVXRenderSettings.h"
#include "image/AVXImage.h"
#include "base/VxStringIds.h"

#include "host/model/ADatabase.h"
#include "host/model/ADocument.h"
#include "host/core/AFile.h"
#include "host/progress/AProgressReporter.h"
#include "host/model/ASelection.h"
#include "mfc/AfxMessageBox.h"
#include "composition/RenderSettingsQuestion.h"
#include "ui/VxFailureBox.h"

#include <filesystem>
#include <memory>
#include <new>
#include <system_error>

const AString AVXVExportFilter::m_ClassName(vxnames::kExportFilter);

AVXVExportFilter::AVXVExportFilter()
{
    setDescription(AString::loadString(vxres::kVexelViewPackageFilter).c_str());
    setExportScopes(1, 1);
    setNoPrompt(0);
}

AVXVExportFilter::~AVXVExportFilter() = default;

ARoot* AVXVExportFilter::stcreateInstance()
{
    return new (std::nothrow) AVXVExportFilter();
}

AFile* AVXVExportFilter::openFile(AFilePath& path)
{
    // An existing file is opened for writing only; a missing one is created read-write, and only
    // then is its path remembered.
    const bool existed = path.exists();
    auto file = std::unique_ptr<AFile>(new (std::nothrow) AFile());
    if (!file)
        return nullptr;
    if (!file->Open(path, existed ? AFile::kWrite : AFile::kCreate | AFile::kReadWrite))
        return nullptr;
    // An empty string means nothing was made here, so dropCreatedFile later leaves a file that
    // already existed alone, even if that file is empty.
    m_createdFile = existed ? std::string() : file->GetFilePath().str();
    return file.release();
}

void AVXVExportFilter::dropCreatedFile(const AFilePath& path)
{
    // Acts only on the file openFile made, and only for the same path. Exporting over an existing
    // file leaves m_createdFile empty, so this returns here.
    if (m_createdFile.empty() || !(AFilePath(m_createdFile) == path))
        return;
    const std::filesystem::path native = path.GetFullPath().str();
    struct stat about {};
    std::error_code ec;
    // The file is removed only when it is still a regular file of zero bytes, so a partly written
    // package stays. The removal's error code is not looked at.
    if (gxv_fault::gatedStat(native.c_str(), about, false) == 0 && S_ISREG(about.st_mode) &&
        about.st_size == 0)
        gxv_fault::gatedRemove(native, ec);
    // Cleared in every case that gets this far, so a second call for the same path does nothing.
    m_createdFile.clear();
}

void AVXVExportFilter::reportFailure(const AFilePath& path, bool cancelled, const std::string& reason)
{
    // The empty file is dropped before the cancel check, so a cancelled export also leaves no file
    // behind.
    dropCreatedFile(path);
    if (cancelled)
        return;
    AString text;
    text.Format(AString::loadString(vxres::kFailedToExportViewPackage).c_str(), path.c_str());
    showFailure(text, reason);
}

int AVXVExportFilter::exportFile(AFile* file, AObject* object)
{
    auto* image = dynamic_cast<AVXImage*>(object);
    auto* composition = dynamic_cast<AVXComposition*>(object);
    // Neither kind matched: the base filter gets the object with the host's file still open.
    if (!image && !composition)
        return AExportFilter::exportFile(file, object);
    if (!file)
        return 0;
    const AFilePath path = file->GetFilePath();
    file->Close();
    return image ? exportImage(path, *image) : exportComposition(path, *composition);
}

int AVXVExportFilter::exportImage(const AFilePath& path, AVXImage& image)
{
    AProgressReporter progress(1, 1, vxres::kExporting);
    if (image.saveAs(path, &progress))
        return 1;
    // Whether the user stopped the save decides if anything is shown; the image's own error text
    // becomes the reason.
    reportFailure(path, progress.checkCancel(), image.getLastErrorText());
    return 0;
}

int AVXVExportFilter::exportComposition(const AFilePath& path, AVXComposition& composition)
{
    AVXImage* main = composition.getMainViewsPackage();
    // Without a main package there are no settings to start from; this returns 0 and shows no
    // message.
    if (!main) {
        dropCreatedFile(path);
        return 0;
    }
    AFilePath bare(path);
    bare.stripExtension();
    // The settings start from the main package and are named after the target without its
    // extension, e.g. "C:\out\Scene.vxv" gives "Scene".
    AVXRenderSettings settings = AVXRenderSettings::fromMainPackage(*main, bare.getFileName().str());
    // Cancel keeps the main package's settings: the export goes on with them.
    if (!getNoPrompt())
        askRenderSettings(settings);
    // Begun only now, so that it does not stand behind Render Settings.
    AProgressReporter progress(0, 1, vxres::kExporting);
    // The flattened package is owned here and deleted on return. The same progress reporter serves
    // the flatten and the save, so checkCancel sees a cancel in either.
    std::unique_ptr<AVXImage> flattened(composition.createFlattenedViewsPackage(settings, &progress));
    if (!flattened) {
        // The library-exception message comes on top of the failure report below, not instead of
        // it.
        if (composition.libraryThrew())
            AfxMessageBox(AVXComposition::kLibraryException, MB_OK);
        // Nothing was written at path. The composite view says nothing of its own when its
        // flatten fails (a member it cannot place, a full disk), so the export tells it as it
        // tells a failed save; a cancel is not told.
        reportFailure(path, progress.checkCancel(), composition.lastError());
        return 0;
    }
    if (flattened->saveAs(path, &progress))
        return 1;
    reportFailure(path, progress.checkCancel(), flattened->getLastErrorText());
    return 0;
}

int AVXVExportFilter::exportCandidates(AFile* file, const AObList& candidates)
{
    AVXImage* image = nullptr;
    AVXComposition* composition = nullptr;
    int found = 0;
    // Only 3D images and composite views are counted; other objects are ignored. One image plus
    // one composite view gives found 2 and is refused as well.
    for (ARoot* item : candidates) {
        if (auto* asImage = dynamic_cast<AVXImage*>(item)) {
            image = asImage;
            ++found;
        } else if (auto* asComposition = dynamic_cast<AVXComposition*>(item)) {
            composition = asComposition;
            ++found;
        }
    }
    if (found >= 2) {
        AfxMessageBox(AString::loadString(vxres::kSelectOnlyOne3DImage).c_str(), MB_OK);
        if (file)
            dropCreatedFile(file->GetFilePath());
        return 0;
    }
    if (image)
        return exportFile(file, image);
    if (composition)
        return exportFile(file, composition);
    // No candidate at all: no message, and the file made by openFile is dropped.
    if (file)
        dropCreatedFile(file->GetFilePath());
    return 0;
}

int AVXVExportFilter::exportFile(AFile* file, ASelection* selection)
{
    AObList candidates;
    // A null selection leaves the list empty, which gives 0 silently.
    if (selection)
        selection->getSelectedChildren(candidates);
    return exportCandidates(file, candidates);
}

int AVXVExportFilter::exportFile(AFile* file, ADocument* document)
{
    AObList candidates;
    // Only the head of the document's database list is searched. A null document, or a head that
    // is not an ADatabase, gives an empty list.
    ADatabase* db = document ? dynamic_cast<ADatabase*>(document->getDatabaseList().GetHead()) : nullptr;
    if (db)
        db->getAllVisibleObjects(candidates, nullptr, 1);
    return exportCandidates(file, candidates);
}
