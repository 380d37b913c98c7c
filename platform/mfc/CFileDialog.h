// CFileDialog: the open/save file picker, answered by the responder. The dialog itself does
// what the Windows one does with the answer: it adds the default extension to a name that has
// none, asks "<name> already exists.\nDo you want to replace it?" (Yes/No) before a save over an
// existing file when OFN_OVERWRITEPROMPT is set, and refuses a missing file to open when
// OFN_FILEMUSTEXIST is set ("<path>\nFile not found.\nCheck the file name and try again."); in
// those cases the responder is asked again.
#pragma once

#include "mfc/AfxTypes.h"
#include "mfc/FileDialogRequest.h"

#include <string>

class CWnd;

class CFileDialog {
public:
    CFileDialog(BOOL openFileDialog, const char* defaultExtension = nullptr, const char* fileName = nullptr,
                DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, const char* filter = nullptr,
                CWnd* parent = nullptr);
    virtual ~CFileDialog() = default;

    // IDOK with a chosen path, or IDCANCEL.
    virtual INT_PTR DoModal();
    // The chosen full path; its file name; its extension without the dot; the name without it.
    std::string GetPathName() const { return m_path; }
    std::string GetFileName() const;
    std::string GetFileExt() const;
    std::string GetFileTitle() const;

    // The fields of the Windows structure that callers set or read.
    struct {
        DWORD Flags;
        DWORD nFilterIndex;      // 1-based; the filter chosen after OK
        const char* lpstrTitle;  // null for the default title; not owned
    } m_ofn;

private:
    bool m_open;
    std::string m_defaultExtension;
    std::string m_initialName;
    std::string m_filter;
    std::string m_path;
};
