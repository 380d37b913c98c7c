// What failure tests compare: every file below a folder with its bytes (folders as "name/"),
// and the name of each call of the file layer that can be made to fail.
#pragma once

#include "support/TempFolder.h"

#include "win/WinFaultInjector.h"

#include <filesystem>
#include <map>
#include <string>

inline std::map<std::string, std::string> folderSnapshot(const std::filesystem::path& folder)
{
    namespace fs = std::filesystem;
    std::map<std::string, std::string> files;
    std::error_code ec;
    if (!fs::exists(folder, ec))
        return files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string relative = fs::relative(entry.path(), folder).string();
        if (entry.is_directory()) {
            files[relative + "/"] = "";
            continue;
        }
        files[relative] = readText(entry.path());
    }
    return files;
}

inline const char* winCallName(WinCall kind)
{
    static const char* const names[kWinCallKinds] = {
        "GetTempFileName", "DeleteFile",    "CreateDirectory", "RemoveDirectory",
        "FindFirstFile",   "FindNextFile",  "MoveFile",        "GetFileAttributes",
        "Unlink",          "CreateDocfile", "CreateStorage",   "CreateStream",
        "StreamWrite",     "Commit",        "Write",           "Read"};
    return static_cast<std::size_t>(kind) < kWinCallKinds ? names[static_cast<std::size_t>(kind)] : "?";
}
