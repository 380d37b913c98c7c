/*
 * Asks the responder for a path, in up to kMaxRounds rounds, then adds the default extension and
 * applies the overwrite and must-exist checks, asking again whenever a check rejects the path. On
 * success it stores the path and the chosen filter index, which the GetFile* accessors split into
 * name, extension and title.
 */
#include "mfc/CFileDialog.h"

#include "mfc/AfxMessageBox.h"
#include "mfc/CDialog.h"
#include "mfc/CResponder.h"

#include <filesystem>

namespace {

std::string fileNameOf(const std::string& path)
{
    // Both separators count, so "dir/a.txt" and "dir\a.txt" both give "a.txt".
    const std::size_t separator = path.find_last_of("\\/");
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

}  // namespace

CFileDialog::CFileDialog(BOOL openFileDialog, const char* defaultExtension, const char* fileName, DWORD flags,
                         const char* filter, CWnd*)
    : m_ofn{flags, 1, nullptr}, m_open(openFileDialog != FALSE),
      m_defaultExtension(defaultExtension ? defaultExtension : ""), m_initialName(fileName ? fileName : ""),
      m_filter(filter ? filter : "")
{
    // ".txt" is stored as "txt", so appending "." + extension never doubles the dot.
    if (!m_defaultExtension.empty() && m_defaultExtension[0] == '.')
        m_defaultExtension.erase(0, 1);
}

INT_PTR CFileDialog::DoModal()
{
    CResponder* responder = AfxGetResponder();
    // Without a responder nothing is asked and m_path keeps its value.
    if (!responder)
        return IDCANCEL;
    FileDialogRequest request;
    request.open = m_open;
    request.title = m_ofn.lpstrTitle ? m_ofn.lpstrTitle : "";
    request.defaultExtension = m_defaultExtension;
    request.initialName = m_initialName;
    request.flags = m_ofn.Flags;
    request.filters = parseFileFilter(m_filter.c_str());
    // A filter index of 0 is treated as the first filter.
    request.filterIndex = static_cast<int>(m_ofn.nFilterIndex ? m_ofn.nFilterIndex : 1);

    for (int round = 0; round < CDialog::kMaxRounds; ++round) {
        // Clearing chosenPath each round makes a responder that fills nothing count as Cancel,
        // while chosenFilterIndex starts from the offered filter.
        request.chosenPath.clear();
        request.chosenFilterIndex = request.filterIndex;
        if (!responder->chooseFile(request, round) || request.chosenPath.empty())
            return IDCANCEL;
        std::string path = request.chosenPath;
        // Only the file name is checked for a dot, so with extension "txt", "dir.v2/report"
        // becomes "dir.v2/report.txt" but "report.old" stays as it is.
        if (!m_defaultExtension.empty() && fileNameOf(path).find('.') == std::string::npos)
            path += "." + m_defaultExtension;

        std::error_code ec;
        // With the error_code overload, a failed query counts as a missing file instead of
        // throwing.
        const bool exists = std::filesystem::exists(path, ec);
        if (!m_open && exists && (m_ofn.Flags & OFN_OVERWRITEPROMPT)) {
            const std::string question = fileNameOf(path) + " already exists.\nDo you want to replace it?";
            if (AfxMessageBox(question.c_str(), MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
                continue;
        }
        if (m_open && !exists && (m_ofn.Flags & OFN_FILEMUSTEXIST)) {
            const std::string message = path + "\nFile not found.\nCheck the file name and try again.";
            AfxMessageBox(message.c_str(), MB_OK | MB_ICONEXCLAMATION);
            continue;
        }
        m_path = path;
        m_ofn.nFilterIndex = static_cast<DWORD>(request.chosenFilterIndex);
        return IDOK;
    }
    // When every round is rejected, m_path and nFilterIndex keep their earlier values.
    return IDCANCEL;
}

std::string CFileDialog::GetFileName() const
{
    return fileNameOf(m_path);
}

std::string CFileDialog::GetFileExt() const
{
    const std::string name = GetFileName();
    const std::size_t dot = name.find_last_of('.');
    // The last dot wins: "a.tar.gz" gives "gz", and a name without a dot gives "".
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

std::string CFileDialog::GetFileTitle() const
{
    const std::string name = GetFileName();
    // find_last_of returns npos when there is no dot, so substr keeps the whole name; "a.tar.gz"
    // gives "a.tar".
    return name.substr(0, name.find_last_of('.'));
}
