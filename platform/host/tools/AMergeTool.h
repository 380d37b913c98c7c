// AMergeTool: places the content of a file in the document. The tool holds the file and the
// import filter chosen for it; a click in the document imports the file there, as one undo
// step. The file is picked through the file prompter the host installs (a file dialog, or a
// scripted answer in tests and command-line runs).
#pragma once

#include "host/core/AFilePath.h"
#include "host/tools/ARubberTool.h"

#include <functional>

class AFile;
class AImportFilter;

class AMergeTool : public ARubberTool {
public:
    // The answer of a file prompt: 1 with path and filterIndex filled, or kPromptCancelled.
    using FilePrompter = std::function<int(AFilePath& path, int& filterIndex, const char* title)>;
    static constexpr int kPromptCancelled = -3;
    // Filter index meaning "the filter that accepts the file's name".
    static constexpr int kFilterByName = -2;

    AMergeTool();
    ~AMergeTool() override;

    static const AString& stgetClassName();
    const AString& getClassName() const override { return stgetClassName(); }
    ARoot* createInstance() const override { return new AMergeTool(); }

    // --- The file to place -------------------------------------------------------------------
    const AFilePath& getFilePath() const { return m_path; }
    void setFilePath(const AFilePath& path) { m_path = path; }
    int getFilterIndex() const { return m_filterIndex; }
    void setFilterIndex(int index) { m_filterIndex = index; }
    // Records that the placed content will have width x height (known != 0), so the tool can
    // show its outline before importing.
    void setKnownSize(int known, double width, double height);
    bool hasKnownSize() const { return m_sizeKnown; }
    double getKnownWidth() const { return m_knownWidth; }
    double getKnownHeight() const { return m_knownHeight; }

    // Opens path with the filter at filterIndex (or the one accepting the name); filter
    // receives it. Null when no filter takes the file or it cannot be opened. The caller owns
    // the file; the filter stays the host's.
    AFile* openFile(AFilePath& path, AImportFilter*& filter, int filterIndex);
    // Asks the user for a file; path receives it. Returns the chosen filter index (or
    // kFilterByName), or kPromptCancelled when the user cancelled or no prompter is installed.
    int promptForFile(AFilePath& path, const char* title);
    static void setFilePrompter(FilePrompter prompter);

    // The import filter at index among those registered, or for index < 0 the one that accepts
    // path's file name. Null when there is none. The filter belongs to the host.
    static AImportFilter* GetFilterByNameAndIndex(const AFilePath& path, int index);
    // Drops the filter instances made so far; call before the modules providing them unload.
    static void releaseFilters();

    // Once handles are on, the tool waits for the click that places the file. A host without
    // a pointer (the tool engine here) gives it that click at once, at m_LastMouseLoc.
    bool awaitsPlacement() const { return hasHandles() && !hasEnded(); }
    // A click places the file's content there (one undo step) and ends the tool. A file the
    // filter cannot read is reported with the filter's reason.
    int onButtonDown(const AFPoint& where, unsigned flags) override;
    // Stores the file path and filter index.
    int arcaSerialize(AArchive& ar) override;

private:
    AFilePath m_path;
    int m_filterIndex = kFilterByName;
    bool m_sizeKnown = false;
    double m_knownWidth = 0.0;
    double m_knownHeight = 0.0;
};
