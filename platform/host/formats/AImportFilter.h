// AImportFilter: reads one kind of file into the document. The host picks the filter by the
// file's name (isFileSupported) or by the user's choice of file type, opens the file through
// it, and asks it for the object to place (importFile), a preview and a size text.
#pragma once

#include "host/core/AFilePath.h"
#include "host/core/AGeometry.h"
#include "host/core/ARoot.h"
#include "host/core/AString.h"

class ADevice;
class ADocument;
class AFile;
class AObject;

class AImportFilter : public ARoot {
public:
    AImportFilter();
    ~AImportFilter() override;

    // The file type as the file dialogs show it: a display text, a line feed, then the file
    // patterns separated by ';' (e.g. "Pictures (*.png)\n*.png;*.PNG").
    const AString& getDescription() const { return m_description; }
    void setDescription(const char* description) { m_description = description; }
    // The filter's rank when several accept a file (higher first).
    int getPriority() const { return m_priority; }
    void setPriority(int priority) { m_priority = priority; }

    // Whether the filter reads path; the base matches the file name against the patterns of
    // the description, without regard to case.
    virtual int isFileSupported(AFilePath& path, int flags);
    // Opens path for reading; null when it cannot be opened. The caller owns the file.
    virtual AFile* openFile(AFilePath& path);
    // Reads file and returns the object to place at point (owned by the caller), or null.
    virtual AObject* importFile(AFile* file, const AFPoint& point, ADocument* document);
    // Draws a preview of file into rect of device; 1 when drawn.
    virtual int getPreviewImage(ADevice* device, AFile* file, const AFRect& rect) { return 0; }
    // A short text of the file's size.
    virtual AString getFileSizeText(AFile* file);
    // The extent the file's content will have in the document; the base imports it to see.
    virtual AFRect getBoundingBox(AFile* file, ADocument* document);
    // Forgets what the filter kept from the last file.
    virtual void cleanup() {}
    // Why the last importFile gave nothing, for the host to tell the user; empty when the
    // filter gave no reason (it may have told the user itself).
    const AString& lastError() const { return m_lastError; }

protected:
    void setLastError(const char* reason) { m_lastError = reason; }

private:
    AString m_description;
    AString m_lastError;
    int m_priority = 0;
};
