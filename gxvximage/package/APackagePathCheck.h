// APackagePathCheck: whether a path may be the target of a package save, decided before
// anything is written. A package's files are named after it, so a name that the file system
// refuses or that climbs out of the chosen folder would fail half way or land elsewhere.
#pragma once

#include "status/Status.h"

#include <cstddef>
#include <string>

class APackagePathCheck {
public:
    // Whether name can name a package (the manifest's name without ".vxv"): not empty, valid
    // UTF-8 (names travel into manifests and job files as text), at most 239 bytes (its view
    // files' names take up to 16 more, of the 255 a file system holds), none of the characters
    // Windows refuses in names (< > : " / \ | ? * and control characters), no trailing dot or
    // space, not "." or "..", not a device name such as CON or LPT1. A refusal names the culprit.
    static gxv::Status isValidPackageName(const std::string& name);

    // The offset of the first byte of text that is not part of valid UTF-8 (overlong forms,
    // surrogates and code points above U+10FFFF included), or npos.
    static size_t invalidUtf8At(const std::string& text);

    // text as a message may show it: control characters, DEL and bytes that are not UTF-8
    // written as \xNN, so that a name never drives the terminal it is printed on.
    static std::string shown(const std::string& text);

    // Whether path can be the full path of a package's ".vxv" file: no NUL or control
    // characters, no ".." component, none of the refused characters in any component (a
    // drive's colon aside), a ".vxv" extension and a valid package name.
    static gxv::Status isValidTarget(const std::string& path);
};
