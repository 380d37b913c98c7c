#include "doz/PackageFiles.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <memory>
#include <system_error>
#include <unistd.h>

namespace vx_doz {

namespace fs = std::filesystem;

fs::path pathFromCaller(const std::string& path) {
  std::string generic = path;
  std::replace(generic.begin(), generic.end(), '\\', '/');
  return fs::path(generic);
}

bool isPlainFileName(const std::string& name, std::string& why) {
  if (name.empty()) {
    why = "empty file name";
    return false;
  }
  if (name.size() > 255) {
    why = "file name longer than 255 bytes";
    return false;
  }
  if (name == "." || name == "..") {
    why = "file name \"" + name + "\" refers to a folder";
    return false;
  }
  for (unsigned char c : name) {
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
  static std::atomic<unsigned> counter{0};
  fs::path temp = path;
  temp += ".partial-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
  return temp;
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
    why = "cannot create " + path.string();
    return kVxFailed;
  }
  bool written = fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size() &&
                 fflush(file.get()) == 0 && fsync(fileno(file.get())) == 0;
  written = fclose(file.release()) == 0 && written;
  std::error_code ec;
  if (!written) {
    fs::remove(temp, ec);
    why = "cannot write " + path.string() + " (disk full?)";
    return kVxFailed;
  }
  fs::rename(temp, path, ec);
  if (ec) {
    fs::remove(temp, ec);
    why = "cannot replace " + path.string();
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
  if (!fs::is_regular_file(path, ec)) {
    why = "missing file " + path.string();
    return kVxFailed;
  }
  uintmax_t size = fs::file_size(path, ec);
  if (ec) {
    why = "cannot read the size of " + path.string();
    return kVxFailed;
  }
  if (size > maxBytes) {
    why = path.string() + " is too large (" + std::to_string(size) + " bytes)";
    return kVxFailed;
  }
  std::ifstream in(path, std::ios::binary);
  bytes.assign(size_t(size), '\0');
  if (!in || !in.read(bytes.data(), std::streamsize(size))) {
    why = "cannot read " + path.string();
    return kVxFailed;
  }
  return kVxOk;
}

} // namespace vx_doz
