// FindFirstFileA / FindNextFileA / FindClose over a snapshot of the folder taken when the
// search starts, so that the caller may delete what it finds while it walks the list.
#include "win/WinFileSystem.h"

#include "win/WinFaultInjector.h"
#include "win/WinPath.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// One search holds the entries matched when it started, and next is the index of the entry
// FindNextFileA hands out; FindFirstFileA gives entry 0 and sets next to 1.
struct FindSearch {
    std::vector<WIN32_FIND_DATAA> entries;
    std::size_t next = 0;
};

// Live searches, so that a stale or foreign handle is refused instead of dereferenced.
std::mutex g_searchMutex;
// Every search handed out and not yet closed; a handle is the raw FindSearch pointer and counts as
// valid only while it is in this set.
std::set<FindSearch*> g_searches;

char fold(char c)
{
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// Windows matching of one name against * and ?, without regard to case.
bool matches(const char* mask, const char* name)
{
    while (*mask) {
        if (*mask == '*') {
            // A run of stars acts as one; a trailing star matches whatever is left, and otherwise
            // each later suffix of name is tried: "*.TXT" against "a.txt" fails from "a.txt" and
            // succeeds from ".txt".
            while (*mask == '*')
                ++mask;
            if (!*mask)
                return true;
            for (const char* rest = name; *rest; ++rest)
                if (matches(mask, rest))
                    return true;
            return false;
        }
        if (!*name || (*mask != '?' && fold(*mask) != fold(*name)))
            return false;
        ++mask;
        ++name;
    }
    return !*name;
}

FILETIME toFileTime(fs::file_time_type when)
{
    using namespace std::chrono;
    const auto sinceUnix = duration_cast<nanoseconds>(file_clock::to_sys(when).time_since_epoch());
    // FILETIME counts 100 ns ticks from 1601-01-01, 11644473600 s before the Unix epoch.
    const std::int64_t ticks = sinceUnix.count() / 100 + 11644473600LL * 10000000LL;
    const auto value = static_cast<std::uint64_t>(std::max<std::int64_t>(ticks, 0));
    return FILETIME{static_cast<DWORD>(value & 0xFFFFFFFFu), static_cast<DWORD>(value >> 32)};
}

bool describe(const fs::path& path, const std::string& name, WIN32_FIND_DATAA& data)
{
    // Returns false before data is touched; callers push data only on true, so such a name leaves
    // no entry.
    if (name.size() + 1 > sizeof data.cFileName)
        return false;
    // Zeroing first keeps the reserved fields, the short name and any unread size or time at 0,
    // and lets the attribute bits start from none.
    std::memset(&data, 0, sizeof data);
    std::memcpy(data.cFileName, name.c_str(), name.size() + 1);
    std::error_code ec;
    // status follows links, so a link to a folder is listed as a folder.
    const fs::file_status status = fs::status(path, ec);
    if (fs::is_directory(status))
        data.dwFileAttributes |= FILE_ATTRIBUTE_DIRECTORY;
    if ((status.permissions() & fs::perms::owner_write) == fs::perms::none)
        data.dwFileAttributes |= FILE_ATTRIBUTE_READONLY;
    if (name.size() > 1 && name[0] == '.' && name != "..")
        data.dwFileAttributes |= FILE_ATTRIBUTE_HIDDEN;
    if (!data.dwFileAttributes)
        data.dwFileAttributes = FILE_ATTRIBUTE_NORMAL;
    if (fs::is_regular_file(status)) {
        const std::uintmax_t size = fs::file_size(path, ec);
        if (!ec) {
            data.nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFFu);
            data.nFileSizeHigh = static_cast<DWORD>(size >> 32);
        }
    }
    const fs::file_time_type written = fs::last_write_time(path, ec);
    if (!ec)
        data.ftCreationTime = data.ftLastAccessTime = data.ftLastWriteTime = toFileTime(written);
    return true;
}

bool hasWildcards(const std::string& mask)
{
    return mask.find_first_of("*?") != std::string::npos;
}

// Reads the matching entries of folder, "." and ".." first and then the rest by name.
std::vector<WIN32_FIND_DATAA> listFolder(const fs::path& folder, const std::string& pattern,
                                         std::error_code& ec)
{
    // "*.*" is widened to "*" so that names without a dot match too, as on Windows.
    const char* mask = pattern == "*.*" ? "*" : pattern.c_str();
    std::vector<std::string> names;
    // An error stops the walk with ec set; the caller checks ec and drops the partial list.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());

    std::vector<WIN32_FIND_DATAA> entries;
    WIN32_FIND_DATAA data;
    // The directory iterator never yields "." and "..", so they are added here, and only when the
    // mask matches them.
    for (const char* dots : {".", ".."})
        if (matches(mask, dots) && describe(folder / dots, dots, data))
            entries.push_back(data);
    for (const std::string& name : names)
        if (matches(mask, name.c_str()) && describe(folder / name, name, data))
            entries.push_back(data);
    return entries;
}

FindSearch* liveSearch(HANDLE handle)
{
    auto* search = static_cast<FindSearch*>(handle);
    std::lock_guard<std::mutex> lock(g_searchMutex);
    return g_searches.count(search) ? search : nullptr;
}

}  // namespace

HANDLE FindFirstFileA(const char* pattern, WIN32_FIND_DATAA* found)
{
    if (!pattern || !found)
        return failWith(ERROR_INVALID_PARAMETER, INVALID_HANDLE_VALUE);
    if (WinFaultInjector::instance().shouldFail(WinCall::FindFirstFile) != ERROR_SUCCESS)
        return INVALID_HANDLE_VALUE;
    const std::optional<fs::path> native = WinPath::toNative(pattern, true);
    if (!native)
        return INVALID_HANDLE_VALUE;

    const fs::path folder = native->has_parent_path() ? native->parent_path() : fs::path(".");
    const std::string mask = native->filename().string();
    std::error_code ec;
    if (!fs::is_directory(folder, ec))
        return failWith(ERROR_PATH_NOT_FOUND, INVALID_HANDLE_VALUE);

    auto search = std::make_unique<FindSearch>();
    // Without * or ? the name is looked up directly instead of the folder being listed, so at most
    // one entry results.
    if (hasWildcards(mask)) {
        search->entries = listFolder(folder, mask, ec);
        if (ec)
            return failWith(winErrorFromCode(ec), INVALID_HANDLE_VALUE);
    } else {
        WIN32_FIND_DATAA data;
        if (fs::exists(fs::symlink_status(*native, ec)) && describe(*native, mask, data))
            search->entries.push_back(data);
    }
    // Nothing matching means failure, so a valid handle always has at least one entry.
    if (search->entries.empty())
        return failWith(ERROR_FILE_NOT_FOUND, INVALID_HANDLE_VALUE);

    *found = search->entries[0];
    search->next = 1;
    std::lock_guard<std::mutex> lock(g_searchMutex);
    // The search is registered before ownership leaves the unique_ptr, which frees it on every
    // earlier return; from here on only FindClose frees it.
    g_searches.insert(search.get());
    return search.release();
}

BOOL FindNextFileA(HANDLE handle, WIN32_FIND_DATAA* found)
{
    // The call is counted before the handle is examined, so an injected failure fires even for a
    // stale handle.
    if (WinFaultInjector::instance().shouldFail(WinCall::FindNextFile) != ERROR_SUCCESS)
        return FALSE;
    FindSearch* search = liveSearch(handle);
    if (!search || !found)
        return failWith(search ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE, BOOL(FALSE));
    if (search->next >= search->entries.size())
        return failWith(ERROR_NO_MORE_FILES, BOOL(FALSE));
    *found = search->entries[search->next++];
    return TRUE;
}

BOOL FindClose(HANDLE handle)
{
    auto* search = static_cast<FindSearch*>(handle);
    {
        std::lock_guard<std::mutex> lock(g_searchMutex);
        // The search is removed from the set before it is deleted, so closing one handle twice
        // fails with ERROR_INVALID_HANDLE instead of freeing it twice.
        if (!g_searches.erase(search))
            return failWith(ERROR_INVALID_HANDLE, BOOL(FALSE));
    }
    delete search;
    return TRUE;
}
