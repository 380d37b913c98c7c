// AExportFilter: writes document objects to one kind of file. The host opens the target
// through the filter and hands it an object, the selection or the whole document.
#pragma once

#include "host/core/AFilePath.h"
#include "host/core/ARoot.h"
#include "host/core/AString.h"

class ADocument;
class AFile;
class AObject;
class ASelection;

class AExportFilter : public ARoot {
public:
    AExportFilter();
    ~AExportFilter() override;

    // The file type as the file dialogs show it (see AImportFilter::getDescription).
    const AString& getDescription() const { return m_description; }
    void setDescription(const char* description) { m_description = description; }
    // Whether the host offers the filter for a selection and for a whole document.
    void setExportScopes(int selection, int document)
    {
        m_forSelection = selection != 0;
        m_forDocument = document != 0;
    }
    bool exportsSelection() const { return m_forSelection; }
    bool exportsDocument() const { return m_forDocument; }
    // Non-zero: the filter's option dialog is skipped and its current values used.
    void setNoPrompt(int on) { m_noPrompt = on != 0; }
    int getNoPrompt() const { return m_noPrompt ? 1 : 0; }

    // Opens the target: an existing file for writing, else a new one. Null when it cannot be
    // opened; the caller owns the file.
    virtual AFile* openFile(AFilePath& path);
    // Writes object; the base writes nothing (0).
    virtual int exportFile(AFile* file, AObject* object) { return 0; }
    // Writes the first selected object.
    virtual int exportFile(AFile* file, ASelection* selection);
    // Writes the first visible object of the document's first page.
    virtual int exportFile(AFile* file, ADocument* document);
    // The extension of the first pattern of the description (without the dot), or empty.
    virtual AString getFileExt() const;
    // Shows the filter's options; the base has none (1).
    virtual int displayPreferenceDialog() { return 1; }

private:
    AString m_description;
    bool m_forSelection = true;
    bool m_forDocument = true;
    bool m_noPrompt = false;
};
