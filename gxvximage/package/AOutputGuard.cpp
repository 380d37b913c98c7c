/*
 * Decides before any write whether an output path may be used, returning the refusal reason or an
 * empty string. Every path is first resolved to an absolute, normalised form, and compared through
 * std::filesystem so that different spellings of one file match. Inputs lose any "[n]" page suffix
 * before the comparison. Package ownership is found from manifests: either the target parses as
 * one, or a ".vxv" file beside it lists the target's file name among its views.
 */
#include "package/AOutputGuard.h"

#include "package/APackagePathCheck.h"

#include "doz/base/PackageFiles.h"
#include "doz/store/PackageFolder.h"
#include "doz/store/PackageManifest.h"

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// weakly_canonical resolves the existing part of the path, including links. If it fails, the
// lexically normalised absolute path is used instead.
fs::path resolved(const std::string& path)
{
    std::error_code ec;
    const fs::path native = vx_doz::pathFromCaller(path);
    fs::path real = fs::weakly_canonical(fs::absolute(native, ec), ec);
    return ec ? fs::absolute(native, ec).lexically_normal() : real;
}

bool sameFile(const fs::path& a, const fs::path& b)
{
    std::error_code ec;
    // std::filesystem::equivalent reports false through ec when either path does not exist, so a
    // missing path matches only by equal spelling.
    return a == b || fs::equivalent(a, b, ec);
}

std::string shown(const fs::path& path)
{
    return APackagePathCheck::shown(path.string());
}

bool hasManifestExtension(const fs::path& path)
{
    // The extension is lower-cased first, so "Views.VXV" counts as a manifest file.
    std::string extension = path.extension().string();
    for (char& c : extension)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return extension == ".vxv";
}

// The manifest at path, when path holds one.
gxv::Expected<vx_doz::PackageManifest> readManifest(const fs::path& path)
{
    // A file larger than kMaxManifestBytes, or one that cannot be read, yields a failure here and
    // is not treated as a manifest.
    const gxv::Expected<std::string> text = vx_doz::readSmallFile(path, vx_doz::kMaxManifestBytes);
    if (!text)
        return text.status();
    return vx_doz::PackageManifest::parse(*text);
}

// A picture named "mp.tif[2]" is page 2 of mp.tif.
fs::path withoutPage(const std::string& input)
{
    std::error_code ec;
    const size_t open = input.rfind('[');
    // "mp.tif[2]" becomes "mp.tif". It is left unchanged if a file is really named "mp.tif[2]", or
    // if the brackets hold anything but digits, as in "a[x]". "a[]" becomes "a", because the digit
    // loop then has nothing to check.
    if (input.empty() || input.back() != ']' || open == std::string::npos || fs::exists(input, ec))
        return input;
    for (size_t i = open + 1; i + 1 < input.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(input[i])))
            return input;
    return input.substr(0, open);
}

std::string refuseInput(const fs::path& target, const std::vector<std::string>& inputs)
{
    for (const std::string& input : inputs)
        if (sameFile(target, resolved(withoutPage(input).string())))
            return shown(target) + " is one of the files the command reads";
    return {};
}

std::string refusePackageFile(const fs::path& target)
{
    const std::string owner = AOutputGuard::packageOwning(target.string());
    if (owner.empty())
        return {};
    // packageOwning returns the target itself when the target is a manifest. Any other owner means
    // the target is one of a manifest's views.
    if (sameFile(target, owner))
        return shown(target) + " is the manifest of a views package, which would no longer load";
    return shown(target) + " is a view of the views package " + APackagePathCheck::shown(owner) +
           ", which would no longer load";
}

}  // namespace

std::string AOutputGuard::packageOwning(const std::string& target)
{
    const fs::path path = resolved(target);
    std::error_code ec;
    // Either test is enough: any regular file with the ".vxv" extension, or a file whose contents
    // parse as a manifest.
    if (fs::is_regular_file(path, ec) && (hasManifestExtension(path) || readManifest(path)))
        return path.string();
    const std::string name = path.filename().string();
    // Only the target's own folder is scanned. A listing error ends the loop silently, and the
    // target is then treated as belonging to no package.
    for (fs::directory_iterator it(path.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
        if (!hasManifestExtension(it->path()) || !it->is_regular_file(ec))
            continue;
        const gxv::Expected<vx_doz::PackageManifest> manifest = readManifest(it->path());
        if (!manifest)
            continue;
        for (const auto& view : manifest->views)
            if (view.fileName == name)
                return it->path().string();
    }
    return {};
}

bool AOutputGuard::isPicture(const std::string& path)
{
    // gcount is used instead of the zeroed buffer. Without it, a file shorter than a signature
    // could match on the zero bytes, for example "II*\0" on a three-byte file.
    unsigned char head[12] = {};
    std::ifstream in(vx_doz::pathFromCaller(path), std::ios::binary);
    in.read(reinterpret_cast<char*>(head), sizeof head);
    const auto starts = [&](const char* magic, size_t size, size_t at = 0) {
        return size_t(in.gcount()) >= at + size && std::memcmp(head + at, magic, size) == 0;
    };
    // Sizes are passed explicitly because several signatures contain a zero byte that strlen would
    // stop at. WebP is recognised by "RIFF" at offset 0 and "WEBP" at offset 8.
    return starts("\x89PNG", 4) || starts("\xFF\xD8\xFF", 3) || starts("II*\0", 4) || starts("MM\0*", 4) ||
           starts("II+\0", 4) || starts("MM\0+", 4) || starts("GIF8", 4) || starts("BM", 2) ||
           (starts("RIFF", 4) && starts("WEBP", 4, 8));
}

std::string AOutputGuard::refuseFile(const std::string& target, const std::vector<std::string>& inputs)
{
    const fs::path path = resolved(target);
    std::string why = refuseInput(path, inputs);
    // A clash with an input is reported before a package clash.
    return why.empty() ? refusePackageFile(path) : why;
}

std::string AOutputGuard::refusePackage(const std::string& vxv, const std::vector<std::string>& inputs)
{
    const fs::path path = resolved(vxv);
    std::string why = refuseInput(path, inputs);
    if (!why.empty())
        return why;
    std::error_code ec;
    // Anything already at the path that is not a readable manifest is refused, whether a folder,
    // another file or an unparsable manifest.
    if (fs::exists(path, ec) && !(fs::is_regular_file(path, ec) && readManifest(path)))
        return shown(path) + " is there and is not a views package: it is left as it is";
    // The save removes what the package it replaces owned; an input among that is not for it.
    const std::string name = path.stem().string();
    for (const std::string& input : inputs) {
        const fs::path file = resolved(withoutPage(input).string());
        // An input counts as the package's only when it sits in the package's folder and either
        // its name is a file owned by this package's name (through generationOfOwnedFile) or its
        // owning manifest is this package.
        const bool owned = sameFile(file.parent_path(), path.parent_path()) &&
                           (vx_doz::generationOfOwnedFile(file.filename().string(), name) ||
                            sameFile(packageOwning(file.string()), path));
        if (owned)
            return shown(file) + ", which the command reads, belongs to the package " + shown(path) +
                   " that it would replace";
    }
    return {};
}

std::string AOutputGuard::refuseDocument(const std::string& target)
{
    const fs::path path = resolved(target);
    std::error_code ec;
    // A folder is refused outright, before the package and picture checks.
    if (fs::is_directory(path, ec))
        return shown(path) + " is a folder, not a file";
    std::string why = refusePackageFile(path);
    // The picture check runs only when something exists at the path. A new path can still be
    // refused as a view named by a manifest.
    if (why.empty() && fs::exists(path, ec) && isPicture(path.string()))
        why = shown(path) + " is a picture or a print, not a document";
    return why;
}
