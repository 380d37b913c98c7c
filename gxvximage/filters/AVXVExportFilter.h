// AVXVExportFilter: the host's export of a views package. The one 3D image among what is
// exported is saved at the chosen path as with Save As (the image then refers to the exported
// package); a composite view is first flattened, with its print confirmed in "Render
// Settings" unless the host asked for no prompts, and the flattened package is saved there.
// Any other object is left to the base filter.
#pragma once

#include "base/VxClassIdentity.h"
#include "host/formats/AExportFilter.h"

#include <string>

class AObList;
class AVXComposition;
class AVXImage;

class AVXVExportFilter : public AExportFilter {
public:
    static constexpr int kClassVersion = 60;

    // Describes the filter to the host ("Vexel View Package (*.VXV)"), for selections and for
    // whole documents, asking for Render Settings.
    AVXVExportFilter();
    ~AVXVExportFilter() override;

    // --- Class identity ---------------------------------------------------------------------
    // stcreateInstance: a new filter, or null when it cannot be allocated.
    VX_CLASS_IDENTITY(0, 0)
    int getVersion() const override { return kClassVersion; }

    // --- The host's calls -------------------------------------------------------------------
    // Opens the target file (an existing one for writing, else a new one); null when it
    // cannot be opened. A file made here is removed again when the export then fails, so a
    // failed export leaves no empty file behind.
    AFile* openFile(AFilePath& path) override;
    // Exports a 3D image or a composite view; 1 when the package was written. The host's file
    // is closed first: the package is written by the library, not through it. Failures other
    // than a cancel are told to the user.
    int exportFile(AFile* file, AObject* object) override;
    // The one 3D image, else the one composite view, among the selected objects; more than one
    // of them together is refused with a message, none gives 0 silently.
    int exportFile(AFile* file, ASelection* selection) override;
    // The same among the visible objects of the document's first page.
    int exportFile(AFile* file, ADocument* document) override;

private:
    int exportCandidates(AFile* file, const AObList& candidates);
    int exportImage(const AFilePath& path, AVXImage& image);
    int exportComposition(const AFilePath& path, AVXComposition& composition);
    // Tells the user the export to path failed, unless they stopped it.
    void reportFailure(const AFilePath& path, bool cancelled, const std::string& reason);
    // Removes the file openFile made at path, when it is still the empty file it made.
    void dropCreatedFile(const AFilePath& path);

    std::string m_createdFile;
};
