/*
 * Decides before anything is written whether a package name or a full target path is acceptable,
 * returning a Status whose failure text names the offending byte or part. isValidTarget screens
 * control characters, splits the path on both slash kinds, refuses ".." and refused characters per
 * component, requires a ".vxv" extension, and hands the stem to isValidPackageName for the
 * stricter name rules. Names echoed in messages pass through shown, which relies on invalidUtf8At
 * to decide what may be printed as is.
 */
#include "package/APackagePathCheck.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

const char kRefused[] = "<>:\"|?*";

std::string upper(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// CON, PRN, AUX, NUL, COM1-9 and LPT1-9 name devices on Windows, with or without an extension.
bool isDeviceName(const std::string& name)
{
    // Only the part before the first dot counts, with trailing spaces trimmed: "com1.txt" gives
    // "COM1" and "CON .log" gives "CON", both devices.
    std::string stem = upper(name.substr(0, name.find('.')));
    while (!stem.empty() && stem.back() == ' ')
        stem.pop_back();
    if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL")
        return true;
    return stem.size() == 4 && (stem.compare(0, 3, "COM") == 0 || stem.compare(0, 3, "LPT") == 0) &&
           stem[3] >= '1' && stem[3] <= '9';
}

// A printable byte is quoted as 'x', while 0x1F becomes "control character 0x1F", which fits the
// "contains the ..." messages.
std::string quoted(char c)
{
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
        char code[8];
        std::snprintf(code, sizeof code, "0x%02X", static_cast<unsigned>(static_cast<unsigned char>(c)));
        return std::string("control character ") + code;
    }
    return std::string("'") + c + "'";
}

bool hasDrivePrefix(const std::string& component)
{
    return component.size() == 2 && std::isalpha(static_cast<unsigned char>(component[0])) &&
           component[1] == ':';
}

// Both separators split, and empty parts are kept: "C:\a\b.vxv" gives "C:", "a", "b.vxv", while a
// trailing slash leaves an empty last part that later fails the ".vxv" test.
std::vector<std::string> components(const std::string& path)
{
    std::vector<std::string> parts;
    std::string current;
    for (char c : path) {
        if (c == '/' || c == '\\') {
            parts.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    parts.push_back(current);
    return parts;
}

// A name starts the names of the package's files, which a file system holds up to 255 bytes:
// the longest is a view file's, NAME-g<generation>-<number>.tif, which takes up to 16 more.
constexpr size_t kMaxNameBytes = 255 - 16;

}  // namespace

gxv::Status APackagePathCheck::isValidPackageName(const std::string& name)
{
    if (name.empty())
        return gxv::Status::failure("the package name is empty");
    if (name == "." || name == "..")
        return gxv::Status::failure("\"" + name + "\" cannot name a package");
    // Runs before the character loop, so a byte of 0x80 or above that is not valid UTF-8 is
    // reported with its offset rather than as a refused character.
    if (const size_t bad = invalidUtf8At(name); bad != std::string::npos) {
        char code[8];
        std::snprintf(code, sizeof code, "0x%02X", unsigned(static_cast<unsigned char>(name[bad])));
        return gxv::Status::failure("the package name \"" + shown(name) + "\" is not valid UTF-8 (byte " +
                                    code + " at offset " + std::to_string(bad) +
                                    "); file names and manifests hold UTF-8 text");
    }
    if (name.size() > kMaxNameBytes)
        return gxv::Status::failure("the package name is " + std::to_string(name.size()) +
                                    " bytes long; at most " + std::to_string(kMaxNameBytes) +
                                    " fit, as its view files' names may have 255");
    // The control-character test comes first, so std::strchr never sees '\0', which it would match
    // as kRefused's terminator.
    for (char c : name) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return gxv::Status::failure("the package name \"" + shown(name) + "\" contains the " + quoted(c) +
                                        ", which file names may not hold");
        // The slashes are checked apart from kRefused because kRefused does not hold them.
        if (c == '/' || c == '\\' || std::strchr(kRefused, c))
            return gxv::Status::failure("the package name \"" + shown(name) + "\" contains the character " +
                                        quoted(c) + ", which file names may not hold");
    }
    if (name.back() == '.' || name.back() == ' ')
        return gxv::Status::failure("the package name \"" + shown(name) + "\" ends in " +
                                    (name.back() == '.' ? "a dot" : "a space") + ", which Windows drops");
    if (isDeviceName(name))
        return gxv::Status::failure("\"" + shown(name) +
                                    "\" is the name of a device and cannot name a package");
    return {};
}

gxv::Status APackagePathCheck::isValidTarget(const std::string& path)
{
    if (path.empty())
        return gxv::Status::failure("no package path was given");
    for (char c : path) {
        if (c == '\0')
            return gxv::Status::failure("the package path contains a NUL character");
        if (static_cast<unsigned char>(c) < 0x20)
            return gxv::Status::failure("the package path contains a control character");
    }
    const std::vector<std::string> parts = components(path);
    // A colon is let through only in a first component such as "C:", so "C:\a:b\x.vxv" is still
    // refused.
    for (size_t i = 0; i < parts.size(); ++i) {
        const std::string& part = parts[i];
        if (part == "..")
            return gxv::Status::failure("the package path " + path + " climbs out of its folder with \"..\"");
        if (i == 0 && hasDrivePrefix(part))
            continue;
        for (char c : part)
            if (std::strchr(kRefused, c))
                return gxv::Status::failure("the package path " + path + " contains the character " +
                                            quoted(c) + ", which file names may not hold");
    }
    const std::string fileName = parts.back();
    const size_t dot = fileName.rfind('.');
    // The dot is kept in the substring and upper-cased, so ".vxv" and ".VXV" both pass.
    if (dot == std::string::npos || upper(fileName.substr(dot)) != ".VXV")
        return gxv::Status::failure("the package path " + path + " does not name a .vxv file");
    // Only the last dot ends the name: "a.b.vxv" is checked as the name "a.b".
    return isValidPackageName(fileName.substr(0, dot));
}

size_t APackagePathCheck::invalidUtf8At(const std::string& text)
{
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    for (size_t i = 0; i < text.size();) {
        const unsigned char lead = byte(i);
        size_t length = 0;
        unsigned low = 0x80, high = 0xBF;  // the range of the second byte
        if (lead < 0x80) {
            ++i;
            continue;
        }
        // Leads 0xC0, 0xC1 and anything above 0xF4, like a stray continuation byte, fall to the
        // else branch and are returned at once.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            // For example "\xE0\x80\x80" needs a second byte of at least 0xA0, so offset 0 is
            // returned.
            low = lead == 0xE0 ? 0xA0 : 0x80;   // no overlong forms
            high = lead == 0xED ? 0x9F : 0xBF;  // no surrogates
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;  // nothing above U+10FFFF
        } else {
            return i;
        }
        // A sequence cut off by the end of text is refused here, before any byte past the end is
        // read.
        if (i + length > text.size() || byte(i + 1) < low || byte(i + 1) > high)
            return i;
        for (size_t k = 2; k < length; ++k)
            if ((byte(i + k) & 0xC0) != 0x80)
                return i;
        i += length;
    }
    return std::string::npos;
}

std::string APackagePathCheck::shown(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // The length is guessed from the lead byte; when that guess is not a complete valid
        // character, only the lead byte is escaped and the next byte is judged on its own, so a
        // stray 0x80 becomes "\x80".
        const size_t length = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
        const std::string character = text.substr(i, length);
        if (c >= 0x20 && c != 0x7F && character.size() == length &&
            invalidUtf8At(character) == std::string::npos) {
            out += character;
            i += length;
            continue;
        }
        char code[8];
        std::snprintf(code, sizeof code, "\\x%02X", unsigned(c));
        out += code;
        ++i;
    }
    return out;
}
