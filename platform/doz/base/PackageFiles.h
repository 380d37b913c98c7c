// File-system helpers of the package store: caller paths in either separator style, the
// names a package may hold, and files that appear complete or not at all. Each failure's
// status says what failed, on which file, in the system's words.
#pragma once

#include "doz/base/VxTypes.h"
#include "status/Expected.h"

#include <cstddef>
#include <filesystem>
#include <string>

namespace vx_doz {

// A folder or file path handed in by a caller; backslashes count as separators.
std::filesystem::path pathFromCaller(const std::string& path);

// Whether `name` may name a file directly inside a package folder: not empty, no
// separator, not "." or "..", no control characters, not over 255 bytes.
gxv::Status isPlainFileName(const std::string& name);

// Writes `bytes` to a temporary file beside `path`, flushes it to disk and renames it over
// `path`, so readers see the old file or the new one, never a mix. Without `durable` nothing
// is flushed: for scratch files that no crash needs to find again.
gxv::Status writeFileAtomically(const std::filesystem::path& path, const std::string& bytes,
                                bool durable = true);

// Copies `from` over `to` through a temporary file beside `to`.
gxv::Status copyFileAtomically(const std::filesystem::path& from, const std::filesystem::path& to);

// Reads a whole small file; refuses files larger than `maxBytes` before reading.
gxv::Expected<std::string> readSmallFile(const std::filesystem::path& path, size_t maxBytes);

// A name for a temporary file beside `path` that no other writer in any process picks.
std::filesystem::path temporarySibling(const std::filesystem::path& path);

// Copies `from` to `to`, which must not exist yet, and flushes the copy to disk. A copy that
// fails is removed again.
gxv::Status copyFileDurably(const std::filesystem::path& from, const std::filesystem::path& to);

// Gives `to`, which must not exist yet, the contents of `from` (or of the file it leads to):
// a second name for the same file where the file system allows one. Elsewhere, with `durable`,
// a copy on disk when this returns; without, a symbolic link to the file: a scratch copy of a
// package then reads the original views and copies nothing, and a view it writes replaces the
// link by a file of its own. Only safe for files that are never written in place (view files
// are replaced by a rename, never rewritten).
gxv::Status linkOrCopyFile(const std::filesystem::path& from, const std::filesystem::path& to, bool durable);

// Whether linkOrCopyFile may make second names; tests turn it off to take the road of file
// systems without them.
void allowHardLinks(bool allowed);

// Flushes a folder's entries (names made, renamed or removed in it) to disk.
gxv::Status syncFolder(const std::filesystem::path& folder);

// Removes one file; a file that is already gone counts as removed.
bool removeFile(const std::filesystem::path& path);

}  // namespace vx_doz
