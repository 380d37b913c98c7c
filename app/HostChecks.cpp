/*
 * Holds the argument checks the commands share. The validator factories wrap lambdas that return
 * an empty string to accept and a message to refuse, as CLI11 expects. readableFile, writableFile
 * and usableFolder look at the file system and return a Status instead. MadeFolders records each
 * folder it creates, outermost first, and its destructor removes them innermost first unless keep
 * was called, so a command calls make early and keep only once its output is written.
 */
#include "HostChecks.h"

#include "package/APackagePathCheck.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace fs = std::filesystem;

namespace HostChecks {

namespace {

// %g drops trailing zeros, so 5000 prints as "5000" and 0.5 as "0.5".
std::string shortNumber(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

std::string rangeText(double high)
{
    return "a number above 0 and at most " + shortNumber(high);
}

// The nearest folder that exists, for telling the user which one is missing or closed.
fs::path existingParent(const fs::path& path)
{
    std::error_code ec;
    fs::path folder = path.parent_path();
    // Walks up from the parent until something exists, stopping at the root, whose parent is
    // itself. With only /w existing, /w/a/b/c gives /w; a relative "a/b" with nothing existing
    // ends in an empty path and yields ".".
    while (!folder.empty() && !fs::exists(folder, ec) && folder != folder.parent_path())
        folder = folder.parent_path();
    return folder.empty() ? fs::path(".") : folder;
}

gxv::Status canWriteInto(const fs::path& folder)
{
    // Creating entries in a folder needs both write and search permission on it; errno from access
    // gives the cause of a refusal.
    if (::access(folder.c_str(), W_OK | X_OK) == 0)
        return {};
    return gxv::Status::failure("the folder " + folder.string() +
                                " cannot be written: " + std::strerror(errno));
}

}  // namespace

CLI::Validator nonEmptyPath()
{
    return CLI::Validator(
        [](std::string& text) { return text.empty() ? std::string("the path is empty") : std::string(); },
        "PATH");
}

// Checks run in order: text strtod cannot fully consume, then values that are not finite, then the
// range. With high 5000, "abc" and "" fail the first check, "1e999" the second, and "0", "-3" or
// "6000" the third.
gxv::Expected<double> positiveNumber(const std::string& what, const std::string& text, double high)
{
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (text.empty() || !end || *end != '\0')
        return gxv::Status::failure(what + " must be " + rangeText(high) + ", not \"" + text + "\"");
    if (!std::isfinite(value))
        return gxv::Status::failure(what + " must be a finite number, not " + text);
    if (!(value > 0) || value > high)
        return gxv::Status::failure(what + " must be " + rangeText(high) + ", not " + text);
    return value;
}

CLI::Validator positiveUpTo(double high)
{
    // Reuses positiveNumber, so typed options and script text follow the same rule; reason() is
    // empty when the value passes.
    return CLI::Validator(
        [high](std::string& text) { return positiveNumber("the value", text, high).reason(); },
        "NUMBER in (0, " + shortNumber(high) + "]");
}

CLI::Validator finiteNumber()
{
    return CLI::Validator(
        [](std::string& text) {
            char* end = nullptr;
            const double value = std::strtod(text.c_str(), &end);
            // The same parse as positiveNumber without the range, so negative depths behind the
            // print pass.
            return !text.empty() && end && *end == '\0' && std::isfinite(value)
                       ? std::string()
                       : "\"" + text + "\" is not a finite number of inches";
        },
        "INCHES");
}

CLI::Validator packageName()
{
    return CLI::Validator(
        [](std::string& text) { return APackagePathCheck::isValidPackageName(text).reason(); }, "NAME");
}

gxv::Status readableFile(const std::string& path)
{
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    // fs::status with an error code reports a missing or unreachable path as not existing, which
    // gives the "no such file" message.
    if (!fs::exists(status))
        return gxv::Status::failure(path + ": no such file");
    if (fs::is_directory(status))
        return gxv::Status::failure(path + " is a folder, not a file");
    // access checks read permission for the real user, and errno carries the cause into the
    // message.
    if (::access(path.c_str(), R_OK) != 0)
        return gxv::Status::failure(path + " cannot be read: " + std::strerror(errno));
    return {};
}

gxv::Status writableFile(const std::string& path)
{
    std::error_code ec;
    // The error_code overloads keep these checks from throwing; a failed query simply counts as
    // not a folder.
    if (fs::is_directory(path, ec))
        return gxv::Status::failure(path + " is a folder, not a file");
    const fs::path folder = fs::path(path).parent_path();
    if (!fs::is_directory(folder, ec))
        return gxv::Status::failure("cannot write " + path + ": the folder " + folder.string() +
                                    " does not exist");
    return canWriteInto(folder);
}

gxv::Status usableFolder(const std::string& path)
{
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (fs::exists(status) && !fs::is_directory(status))
        return gxv::Status::failure(path + " is a file, not a folder");
    // An existing folder is checked itself; a missing one is checked through its nearest existing
    // ancestor, the folder in which MadeFolders would create it.
    return canWriteInto(fs::exists(status) ? fs::path(path) : existingParent(path));
}

MadeFolders::~MadeFolders()
{
    std::error_code ec;
    // Removes folders in reverse order of creation, innermost first, so each parent has already
    // lost its made children when its turn comes; errors are swallowed through ec.
    for (auto it = m_made.rbegin(); it != m_made.rend(); ++it)
        fs::remove(*it, ec);  // only while empty: what a command wrote there stays
}

gxv::Status MadeFolders::make(const fs::path& path)
{
    std::vector<fs::path> missing;
    std::error_code ec;
    // Collects the missing folders from path upward, inserting each at the front so the list ends
    // up outermost first. With /out existing, /out/demo/frames gives [/out/demo,
    // /out/demo/frames].
    for (fs::path at = path; !at.empty() && !fs::exists(at, ec); at = at.parent_path()) {
        missing.insert(missing.begin(), at);
        if (at == at.parent_path())
            break;
    }
    for (const fs::path& folder : missing) {
        // create_directory returning false with no error code means the folder already existed;
        // only a set error code counts as a failure.
        if (!fs::create_directory(folder, ec) && ec)
            return gxv::Status::failure("cannot make the folder " + folder.string() + ": " + ec.message());
        m_made.push_back(folder);
    }
    // Catches a path that already existed as a file, since the loop above skips anything that
    // exists.
    if (!fs::is_directory(path, ec))
        return gxv::Status::failure(path.string() + " is a file, not a folder");
    return {};
}

}  // namespace HostChecks
