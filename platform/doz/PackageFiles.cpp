/*
 * File helpers for packages: turning caller paths into portable paths, checking that a name is a
 * bare file name, and writing or copying through a uniquely named temporary file in the same
 * folder that is then renamed over the target, so the target holds either its old bytes or all the
 * new ones. Small files are read whole after their type and size are checked.
 */
#include "doz/PackageFiles.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>
#include <system_error>
#include <unistd.h>

namespace vx_doz {

namespace fs = std::filesystem;

fs::path pathFromCaller(const std::string& path) {
  std::string generic = path;
  // Backslashes become slashes so a path like "a\b.png" splits into a folder and a file on POSIX.
  std::replace(generic.begin(), generic.end(), '\\', '/');
  return fs::path(generic);
}

bool isPlainFileName(const std::string& name, std::string& why) {
  if (name.empty()) {
    why = "empty file name";
    return false;
  }
  // 255 bytes is the usual limit for one name on common file systems.
  if (name.size() > 255) {
    why = "file name longer than 255 bytes";
    return false;
  }
  if (name == "." || name == "..") {
    why = "file name \"" + name + "\" refers to a folder";
    return false;
  }
  for (unsigned char c : name) {
    // Separators of either platform, and the colon, would let a name reach another folder or
    // drive.
    if (c == '/' || c == '\\' || c == ':') {
      why = "file name \"" + name + "\" contains a path separator";
      return false;
    }
    if (c < 0x20 || c == 0x7f) {
      why = "file name contains a control character";
      return false;
    }
  }
  return true;
}

fs::path temporarySibling(const fs::path& path) {
  // The process id keeps processes apart; the atomic counter keeps threads and repeated calls in
  // one process apart.
  static std::atomic<unsigned> counter{0};
  const std::string suffix = ".partial-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
  // A name near the file system's 255 bytes leaves no room for the suffix: the temporary name
  // is then cut short, the suffix alone keeping it unique.
  std::string name = path.filename().string();
  // A 250-byte name with a 15-byte suffix makes 265, so the name is cut to 240 bytes.
  if (name.size() + suffix.size() > 255)
    name.resize(255 - suffix.size());
  return path.parent_path() / (name + suffix);
}

namespace {
struct FileCloser {
  void operator()(FILE* f) const { fclose(f); }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;
} // namespace

VxStatus writeFileAtomically(const fs::path& path, const std::string& bytes, std::string& why) {
  fs::path temp = temporarySibling(path);
  FilePtr file(fopen(temp.c_str(), "wb"));
  if (!file) {
    why = "cannot create " + path.string() + ": " + std::strerror(errno);
    return kVxFailed;
  }
  // The data is flushed and synced before the rename, so the new name never points at unwritten
  // bytes.
  bool written = fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size() &&
                 fflush(file.get()) == 0 && fsync(fileno(file.get())) == 0;
  // errno is taken before fclose can change it.
  int writeError = written ? 0 : errno;
  // Released first so the closer does not close the file a second time; a failed close counts as a
  // failed write.
  written = fclose(file.release()) == 0 && written;
  if (!written && writeError == 0)
    writeError = errno;
  std::error_code ec;
  if (!written) {
    fs::remove(temp, ec);
    why = "cannot write " + path.string() + ": " + std::strerror(writeError);
    return kVxFailed;
  }
  // Rename within one folder replaces the target in one step.
  fs::rename(temp, path, ec);
  if (ec) {
    // The reason is copied out before `ec` is reused by the removal.
    const std::string reason = ec.message();
    fs::remove(temp, ec);
    why = "cannot replace " + path.string() + ": " + reason;
    return kVxFailed;
  }
  return kVxOk;
}

VxStatus copyFileAtomically(const fs::path& from, const fs::path& to, std::string& why) {
  fs::path temp = temporarySibling(to);
  std::error_code ec;
  fs::copy_file(from, temp, fs::copy_options::overwrite_existing, ec);
  if (!ec)
    fs::rename(temp, to, ec);
  if (ec) {
    std::error_code ignored;
    fs::remove(temp, ignored);
    why = "cannot copy " + from.string() + " to " + to.string() + ": " + ec.message();
    return kVxFailed;
  }
  return kVxOk;
}

VxStatus readSmallFile(const fs::path& path, size_t maxBytes, std::string& bytes,
                       std::string& why) {
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  // An error from status leaves a not-found status, reported as no such file.
  if (!fs::is_regular_file(status)) {
    if (!fs::exists(status))
      why = path.string() + ": no such file";
    else if (fs::is_directory(status))
      why = path.string() + " is a folder, not a file";
    else
      why = path.string() + " is not a regular file";
    return kVxFailed;
  }
  uintmax_t size = fs::file_size(path, ec);
  if (ec) {
    why = "cannot read the size of " + path.string();
    return kVxFailed;
  }
  // The size cap is checked before any memory is taken for the contents.
  if (size > maxBytes) {
    why = path.string() + " is too large (" + std::to_string(size) + " bytes)";
    return kVxFailed;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    why = "cannot open " + path.string() + ": " + std::strerror(errno);
    return kVxFailed;
  }
  bytes.assign(size_t(size), '\0');
  if (!in.read(bytes.data(), std::streamsize(size))) {
    why = "cannot read " + path.string();
    return kVxFailed;
  }
  return kVxOk;
}

} // namespace vx_doz
