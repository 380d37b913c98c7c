/*
 * Turns a Windows-form path into an absolute native path. toNative checks the raw text's length,
 * its longest name and its characters. It then turns backslashes into slashes and refuses a
 * leading double slash. A drive path is looked up in a letter table shared under a mutex; any
 * other path is put after the current folder. Either way "." and ".." are collapsed by name.
 * mapDrive, unmapDrive and unmapAllDrives are the only writers of the table, and every refusal
 * sets the thread's last error through failWith and returns nothing.
 */
#include "win/WinPath.h"

#include "win/WinLastError.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::mutex g_driveMutex;
// One slot per letter A to Z, indexed by driveIndex; an empty slot means the drive is unmapped.
std::array<std::optional<fs::path>, 26> g_drives;

int driveIndex(char letter)
{
    // The cast keeps bytes above 127 in toupper's valid range; lower and upper case share a slot,
    // so 'c' and 'C' both give 2.
    const int upper = std::toupper(static_cast<unsigned char>(letter));
    return upper >= 'A' && upper <= 'Z' ? upper - 'A' : -1;
}

bool isDriveSpec(const std::string& text)
{
    return text.size() >= 2 && text[1] == ':' && driveIndex(text[0]) >= 0;
}

// Refuses the characters Windows refuses in path names. Wildcards are only meaningful in the
// last component of a search pattern.
bool hasValidCharacters(const std::string& text, bool allowWildcards)
{
    const std::size_t lastSeparator = text.find_last_of("\\/");
    const std::size_t lastStart = lastSeparator == std::string::npos ? 0 : lastSeparator + 1;
    // Only the colon at index 1 of a drive spec passes; "c:x:y" fails at index 3.
    const std::size_t colonAllowedAt = isDriveSpec(text) ? 1 : std::string::npos;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 32 || c == '<' || c == '>' || c == '"' || c == '|')
            return false;
        if (c == ':' && i != colonAllowedAt)
            return false;
        if ((c == '*' || c == '?') && (!allowWildcards || i < lastStart))
            return false;
    }
    return true;
}

std::size_t longestName(const std::string& path)
{
    std::size_t longest = 0, length = 0;
    for (char c : path) {
        // Each separator restarts the count, so "ab\cde" gives 3.
        length = (c == '/' || c == '\\') ? 0 : length + 1;
        longest = std::max(longest, length);
    }
    return longest;
}

// Resolves "." and ".." by name. For an absolute path ".." stops at the root, as on Windows.
std::string normalizeComponents(const std::string& rest, bool absolute)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    // The <= lets the text after the last slash be read as a part; a trailing slash yields an
    // empty part, which is skipped.
    while (start <= rest.size()) {
        std::size_t end = rest.find('/', start);
        if (end == std::string::npos)
            end = rest.size();
        const std::string part = rest.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            // A ".." with nothing to pop is kept only for a relative path: "../a/.." gives "..",
            // while with absolute set "/../x" gives "x".
            if (!parts.empty() && parts.back() != "..")
                parts.pop_back();
            else if (!absolute)
                parts.push_back(part);
            continue;
        }
        parts.push_back(part);
    }
    std::string joined;
    for (const std::string& part : parts) {
        if (!joined.empty())
            joined += '/';
        joined += part;
    }
    return joined;
}

}  // namespace

std::optional<fs::path> WinPath::toNative(const char* path, bool allowWildcards)
{
    if (!path)
        return failWith(ERROR_INVALID_PARAMETER, std::nullopt);
    std::string text(path);
    if (text.empty())
        return failWith(ERROR_PATH_NOT_FOUND, std::nullopt);
    // The length limits are checked before the characters, so an overlong path with a bad
    // character reports ERROR_FILENAME_EXCED_RANGE.
    if (text.size() >= MAX_LONG_PATH || longestName(text) > MAX_NAME_LENGTH)
        return failWith(ERROR_FILENAME_EXCED_RANGE, std::nullopt);
    if (!hasValidCharacters(text, allowWildcards))
        return failWith(ERROR_INVALID_NAME, std::nullopt);
    for (char& c : text)
        if (c == '\\')
            c = '/';
    // Tested after the slash conversion, so "\\server" and "//server" are both refused.
    if (text.size() >= 2 && text[0] == '/' && text[1] == '/')
        return failWith(ERROR_BAD_NETPATH, std::nullopt);

    if (isDriveSpec(text)) {
        std::optional<fs::path> root;
        {
            std::lock_guard<std::mutex> lock(g_driveMutex);
            // The optional is copied out under the lock, so a map made after this point does not
            // affect this call.
            root = g_drives[driveIndex(text[0])];
        }
        if (!root)
            return failWith(ERROR_INVALID_DRIVE, std::nullopt);
        // The text after "X:" is normalised as absolute, so "c:x" and "c:\x" both give root/x, and
        // "c:\..\.." gives the root itself.
        const std::string rest = normalizeComponents(text.substr(2), true);
        return rest.empty() ? *root : *root / rest;
    }

    // A relative path is taken from the current folder, as Windows does; making it absolute
    // here keeps "the folder of" a path meaningful for every caller.
    std::error_code ec;
    // A path starting with a slash gets no base; otherwise "a/b" with current folder /home/u
    // becomes "/home/u/a/b" before normalising.
    const std::string base = text[0] == '/' ? std::string() : fs::current_path(ec).string();
    // A failure to read the current folder is reported as the matching Windows error code.
    if (ec)
        return failWith(winErrorFromCode(ec), std::nullopt);
    const std::string rest = normalizeComponents(base + "/" + text, true);
    return fs::path("/" + rest);
}

void WinPath::mapDrive(char letter, const fs::path& root)
{
    const int index = driveIndex(letter);
    // A bad letter or a relative root is ignored without setting any error.
    if (index < 0 || !root.is_absolute())
        return;
    std::lock_guard<std::mutex> lock(g_driveMutex);
    // Stored normalised by name, so the root holds no "." or ".." parts.
    g_drives[index] = root.lexically_normal();
}

void WinPath::unmapDrive(char letter)
{
    const int index = driveIndex(letter);
    if (index < 0)
        return;
    std::lock_guard<std::mutex> lock(g_driveMutex);
    g_drives[index].reset();
}

void WinPath::unmapAllDrives()
{
    std::lock_guard<std::mutex> lock(g_driveMutex);
    for (auto& drive : g_drives)
        drive.reset();
}
