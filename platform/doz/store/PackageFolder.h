// The files a package owns in a folder that other packages may share. A view file is named
// after its package and a generation ("Walk-g3-0001.tif"): read from the right, the name
// gives back exactly one package name, so no two packages in one folder can ever name the
// same file, and a save that starts a new generation writes only names that no current
// file has. What a package may remove is decided here too: its own files that no manifest
// in the folder names, never anything a manifest names.
#pragma once

#include "doz/store/PackageManifest.h"

#include <filesystem>
#include <optional>
#include <string>

namespace vx_doz {

// The view file name of view `number` (1-based) of package `name` in `generation`.
std::string ownedViewFileName(const std::string& name, int generation, int number);

// The generation of `file` when it is a view file of package `name` (or a temporary file
// of one); nullopt when another package or nothing of ours owns it.
std::optional<int> generationOfOwnedFile(const std::string& file, const std::string& name);

// A generation above every one that package `name` has in `folder` or in `manifest`.
int nextGeneration(const std::filesystem::path& folder, const std::string& name,
                   const PackageManifest* manifest);

// Removes, after a commit, the files of package `name` in `folder` that no manifest in the
// folder names: the views of `previous` (the manifest that was replaced), older
// generations, and what a save killed half way left behind (view files and the manifest's
// temporary files). Failures are ignored: a file left here is removed by the next save.
void removeUnreferencedFiles(const std::filesystem::path& folder, const std::string& name,
                             const PackageManifest* previous);

}  // namespace vx_doz
