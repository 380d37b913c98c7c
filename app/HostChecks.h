// The checks every gxhost command makes on its arguments where they enter, so that a bad
// argument is refused with its cause before any work is done or anything is written.
//
// Two kinds, told apart by the exit code: what is wrong with the text the user typed (an empty
// path, a number that is not finite or out of range, a name no file system can hold) is a usage
// error, found while the options are parsed (exit 2); what is wrong with the files it names
// (missing, unreadable, a folder where a file is wanted, no room on the disk) is a failure of
// the command (exit 1).
#pragma once

#include "status/Expected.h"

#include <CLI/CLI.hpp>

#include <filesystem>
#include <string>
#include <vector>

namespace HostChecks {

// Largest print settings taken: far beyond any lens sheet, printer or media, yet small enough
// that the single precision the packages store them in holds them.
constexpr double kMaxLpi = 5000;
constexpr double kMaxDpi = 20000;
constexpr double kMaxInches = 10000;

// Usage checks, as CLI11 validators.
CLI::Validator nonEmptyPath();
// A finite number above 0 and at most high.
CLI::Validator positiveUpTo(double high);
// Any finite number of inches (a depth, which may lie on either side of the print).
CLI::Validator finiteNumber();
// A name a package folder and its .vxv file can carry on every system the packages go to.
CLI::Validator packageName();

// The same check as positiveUpTo on text typed elsewhere (a script): the number, or the cause,
// naming what the number is for.
gxv::Expected<double> positiveNumber(const std::string& what, const std::string& text, double high);

// Failure checks.
// An existing, readable file (not a folder).
gxv::Status readableFile(const std::string& path);
// A file that may be written: its folder exists and may be written, and it is not a folder.
gxv::Status writableFile(const std::string& path);
// A folder that exists and may be written, or that can be made where its parent exists.
gxv::Status usableFolder(const std::string& path);

// Folders made for a command's output, taken away again (when still empty) unless the command
// succeeds, so that a refused or failed command leaves nothing behind.
class MadeFolders {
public:
    MadeFolders() = default;
    MadeFolders(const MadeFolders&) = delete;
    MadeFolders& operator=(const MadeFolders&) = delete;
    ~MadeFolders();
    // Makes path and any missing parents.
    gxv::Status make(const std::filesystem::path& path);
    void keep() { m_made.clear(); }

private:
    std::vector<std::filesystem::path> m_made;  // outermost first
};

}  // namespace HostChecks
