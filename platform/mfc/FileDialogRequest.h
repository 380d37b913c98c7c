// FileDialogRequest: what a file dialog asks of the responder, and the answer it gets back.
#pragma once

#include "mfc/AfxTypes.h"

#include <string>
#include <vector>

// One "Description|*.a;*.b" pair of a filter string.
struct FileFilter {
    std::string description;
    std::vector<std::string> patterns;
};

// Splits a filter string of the form "Text|*.a;*.b|All Files (*.*)|*.*||" into its pairs. The
// list ends at the first empty description; a description without patterns is dropped.
std::vector<FileFilter> parseFileFilter(const char* filter);

struct FileDialogRequest {
    bool open = true;              // an open dialog, else a save dialog
    std::string title;             // empty: the system's "Open" / "Save As"
    std::string defaultExtension;  // without the dot
    std::string initialName;
    DWORD flags = 0;  // OFN_*
    std::vector<FileFilter> filters;
    int filterIndex = 1;  // 1-based, as the dialog shows it

    // Filled by the responder when it answers with OK.
    std::string chosenPath;
    int chosenFilterIndex = 1;
};
