// ADocument: one open document of the host: its object tree (one database a page), its undo
// history, the file it was read from or saved to, and the record of what needs redrawing.
// Documents are saved as one archive record holding every database, with each object stored
// by class name, so any class the host or a loaded module registers comes back on opening.
#pragma once

#include "host/core/AColorItem.h"
#include "host/core/AFilePath.h"
#include "host/core/AGeometry.h"
#include "host/core/AObList.h"
#include "host/core/AString.h"
#include "host/model/AUndoList.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class AArchive;
class ADatabase;
class ASolidBrush;

class ADocument {
public:
    // A new, empty document with one database.
    ADocument();
    ~ADocument();

    ADocument(const ADocument&) = delete;
    ADocument& operator=(const ADocument&) = delete;

    // --- Content -----------------------------------------------------------------------------
    // The databases, first page first (the list does not own them).
    AObList getDatabaseList() const;
    // The database of page index, or null.
    ADatabase* getDatabase(int index = 0) const;
    AUndoList& getUndoList() { return m_undo; }

    // --- Colours, brushes and units -------------------------------------------------------------
    // The document's entry for color with flags, made on first use and shared from then on;
    // it lives as long as the document.
    AColorItem* addColor(const ARGBColor& color, int flags);
    const std::vector<std::unique_ptr<AColorItem>>& getColors() const { return m_colors; }
    // Registers the paint of brush (copied; the caller keeps brush) in the document's brush
    // list; returns its index there. The same paint is registered once.
    int addBrush(const ASolidBrush* brush, int flags);
    int getBrushCount() const { return int(m_brushes.size()); }
    // The unit the rulers show lengths in (AUnits::EUnitType); inches for a new document.
    int getUnitType() const { return m_unitType; }
    void setUnitType(int unitType) { m_unitType = unitType; }

    // --- File --------------------------------------------------------------------------------
    const AFilePath& getFilePath() const { return m_path; }
    void setFilePath(const AFilePath& path) { m_path = path; }
    bool isModified() const { return m_modified; }
    void setModified(bool modified) { m_modified = modified; }

    // Writes the document to path. The file is written beside the target and moved over it
    // only when complete, so a failed save never damages the file that was there. On success
    // the document takes path as its file path and is no longer modified. 1 or 0 (reason in
    // lastError). A caller that may yet refuse what the objects did while they were written
    // (a question left unanswered) gives whyNotReplace: a reason it returns stops the save
    // before the file that was there is replaced.
    int saveToFile(const AFilePath& path, const std::function<std::string()>& whyNotReplace = {});
    // Replaces the content with the document stored at path. On failure the document is left
    // as it was. The undo history is cleared on success.
    // While it is read, the document reports path as its file path, so objects can find
    // their files beside it.
    int openFromFile(const AFilePath& path);
    const AString& lastError() const { return m_error; }
    // Objects the last open or save had to leave out (unknown classes, damaged records,
    // objects that could not be written), one line each, for the user to be told.
    const std::vector<AString>& getSkippedObjects() const { return m_skipped; }

    // --- Redrawing ---------------------------------------------------------------------------
    // Objects report the areas they cover before and after a change; the views redraw their
    // union. The count lets callers see that a change was reported.
    void addDirtyArea(const AFRect& area);
    const AFRect& getDirtyArea() const { return m_dirty; }
    int getDirtyReportCount() const { return m_dirtyReports; }
    void clearDirtyArea();

private:
    int fail(const char* format, const char* detail);
    int readHeader(AArchive& ar, const AFilePath& path, int32_t& pages);

    std::vector<std::unique_ptr<ADatabase>> m_databases;
    AUndoList m_undo;
    AFilePath m_path;
    bool m_modified = false;
    AString m_error;
    std::vector<AString> m_skipped;
    AFRect m_dirty;
    int m_dirtyReports = 0;
    std::vector<std::unique_ptr<AColorItem>> m_colors;
    std::vector<std::pair<ARGBColor, int>> m_brushes;
    int m_unitType = 0;
};
