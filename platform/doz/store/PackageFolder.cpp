#include "doz/store/PackageFolder.h"

#include "doz/base/PackageFiles.h"
#include "fault/KillSwitch.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <set>
#include <system_error>
#include <vector>

namespace vx_doz {

namespace fs = std::filesystem;

namespace {

constexpr const char* kViewExtension = ".tif";
constexpr const char* kPartialMark = ".partial-";

bool allDigits(const std::string& text)
{
    return !text.empty() && text.size() <= 9 &&
           std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

std::vector<std::string> namesIn(const fs::path& folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    gxv_fault::fileCallReached();
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());
    return names;
}

// Every file name that some manifest in the folder names, the manifests themselves
// included. A manifest that cannot be read names nothing we could know of, so files are
// only ever kept for a reason, never removed for lack of one.
std::set<std::string> namedByManifests(const fs::path& folder, const std::vector<std::string>& names)
{
    std::set<std::string> named;
    for (const std::string& file : names) {
        if (fs::path(file).extension() != ".vxv")
            continue;
        named.insert(file);
        const gxv::Expected<std::string> text = readSmallFile(folder / file, kMaxManifestBytes);
        const gxv::Expected<PackageManifest> m = text ? PackageManifest::parse(*text) : text.status();
        if (!m)
            continue;
        for (const auto& view : m->views)
            named.insert(view.fileName);
    }
    return named;
}

}  // namespace

std::string ownedViewFileName(const std::string& name, int generation, int number)
{
    char suffix[48];
    snprintf(suffix, sizeof suffix, "-g%d-%04d", generation, number);
    return name + suffix + kViewExtension;
}

std::optional<int> generationOfOwnedFile(const std::string& file, const std::string& name)
{
    std::string base = file;
    if (size_t mark = base.find(kPartialMark); mark != std::string::npos)
        base.resize(mark);
    const std::string prefix = name + "-g";
    const std::string extension = kViewExtension;
    if (base.size() <= prefix.size() + extension.size() || base.compare(0, prefix.size(), prefix) ||
        base.compare(base.size() - extension.size(), extension.size(), extension))
        return std::nullopt;
    // What is left is "<generation>-<number>", both plain digits: anything else belongs to a
    // package whose name merely starts like ours.
    std::string rest = base.substr(prefix.size(), base.size() - prefix.size() - extension.size());
    size_t dash = rest.find('-');
    if (dash == std::string::npos || !allDigits(rest.substr(0, dash)) || !allDigits(rest.substr(dash + 1)))
        return std::nullopt;
    return std::stoi(rest.substr(0, dash));
}

int nextGeneration(const fs::path& folder, const std::string& name, const PackageManifest* manifest)
{
    int highest = 0;
    for (const std::string& file : namesIn(folder))
        highest = std::max(highest, generationOfOwnedFile(file, name).value_or(0));
    if (manifest)
        for (const auto& view : manifest->views)
            highest = std::max(highest, generationOfOwnedFile(view.fileName, name).value_or(0));
    return highest + 1;
}

void removeUnreferencedFiles(const fs::path& folder, const std::string& name, const PackageManifest* previous)
{
    const std::vector<std::string> names = namesIn(folder);
    const std::set<std::string> keep = namedByManifests(folder, names);
    std::set<std::string> candidates;
    const std::string manifestTemp = name + ".vxv" + kPartialMark;
    for (const std::string& file : names)
        if (generationOfOwnedFile(file, name) || file.rfind(manifestTemp, 0) == 0)
            candidates.insert(file);
    // Views of the replaced manifest may carry names of an older layout ("view_0001.tif"),
    // which only that manifest tied to this package.
    if (previous)
        for (const auto& view : previous->views)
            candidates.insert(view.fileName);
    for (const std::string& file : candidates) {
        if (keep.count(file) || !isPlainFileName(file))
            continue;
        std::error_code ec;
        if (fs::is_regular_file(fs::symlink_status(folder / file, ec)))
            removeFile(folder / file);
    }
}

}  // namespace vx_doz
