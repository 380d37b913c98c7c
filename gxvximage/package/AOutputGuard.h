// AOutputGuard: whether a command may write its output at a path, decided before anything is
// written, for every road that writes (the command line's commands, its scripts' document
// saves and the browser's). An output never replaces one of a views package's own files (its
// manifest, or a view that a manifest in that folder names: the package would no longer load),
// nor one of the files the command reads. A document is never written over a picture or a
// print either: those are the user's work, never an older document.
//
// Each check returns the reason for a refusal, naming the file, or an empty string.
#pragma once

#include <string>
#include <vector>

class AOutputGuard {
public:
    // A file output (print, job file, preview) at target of a command that reads inputs.
    static std::string refuseFile(const std::string& target, const std::vector<std::string>& inputs);

    // A package saved as vxv: an older package there may be replaced, but not one that an input
    // belongs to, and not a file that is no package's manifest.
    static std::string refusePackage(const std::string& vxv, const std::vector<std::string>& inputs);

    // A document saved at target.
    static std::string refuseDocument(const std::string& target);

    // The manifest of the package that target is one of the files of (target itself for a
    // manifest), or empty when target belongs to no package.
    static std::string packageOwning(const std::string& target);

    // Whether the file at path starts as a picture or a print does (PNG, JPEG, TIFF, GIF, BMP,
    // WebP).
    static bool isPicture(const std::string& path);
};
