// WinPath: how a path in Windows form becomes a path of this machine. Every call of this layer
// goes through it, so the rules live in one place:
//   - backslashes and slashes both separate components; a relative path starts at the current
//     folder; "." and ".." are resolved by name, as Windows does, and ".." never climbs above the
//     root; the result is always absolute;
//   - a drive letter ("c:\x") means nothing here unless a test or the host mapped that drive to a
//     folder with mapDrive; an unmapped drive is refused (ERROR_INVALID_DRIVE) rather than
//     guessed at, so that no call writes to the machine's root by accident;
//   - network paths ("\\server\share") are refused (ERROR_BAD_NETPATH);
//   - characters that Windows refuses in names (< > " | control characters, a colon that is not
//     a drive's, and * ? outside a search pattern) are refused (ERROR_INVALID_NAME), so that a name
//     accepted here is also valid on Windows;
//   - paths of MAX_LONG_PATH characters or more, and names longer than MAX_NAME_LENGTH bytes,
//     are refused (ERROR_FILENAME_EXCED_RANGE).
#pragma once

#include "win/WinTypes.h"

#include <filesystem>
#include <optional>

class WinPath {
public:
    // The native path for a Windows-form or POSIX-form path, or nothing with the thread's last
    // error set. With allowWildcards, * and ? are accepted in the last component (search patterns).
    static std::optional<std::filesystem::path> toNative(const char* path, bool allowWildcards = false);

    // Makes "X:\..." mean root/...; the root must be an absolute folder. Later maps replace earlier.
    static void mapDrive(char letter, const std::filesystem::path& root);
    // Forgets the mapping of one drive letter, or of all of them.
    static void unmapDrive(char letter);
    static void unmapAllDrives();
};
