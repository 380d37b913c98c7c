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
    while (!folder.empty() && !fs::exists(folder, ec) && folder != folder.parent_path())
        folder = folder.parent_path();
    return folder.empty() ? fs::path(".") : folder;
}

bool canWriteInto(const fs::path& folder, std::string& error)
{
    if (::access(folder.c_str(), W_OK | X_OK) == 0)
        return true;
    error = "the folder " + folder.string() + " cannot be written: " + std::strerror(errno);
    return false;
}

}  // namespace

CLI::Validator nonEmptyPath()
{
    return CLI::Validator(
        [](std::string& text) { return text.empty() ? std::string("the path is empty") : std::string(); },
        "PATH");
}

std::string checkPositive(const std::string& what, const std::string& text, double high, double& value)
{
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    if (text.empty() || !end || *end != '\0')
        return what + " must be " + rangeText(high) + ", not \"" + text + "\"";
    if (!std::isfinite(value))
        return what + " must be a finite number, not " + text;
    if (!(value > 0) || value > high)
        return what + " must be " + rangeText(high) + ", not " + text;
    return {};
}

CLI::Validator positiveUpTo(double high)
{
    return CLI::Validator(
        [high](std::string& text) {
            double value = 0;
            return checkPositive("the value", text, high, value);
        },
        "NUMBER in (0, " + shortNumber(high) + "]");
}

CLI::Validator packageName()
{
    return CLI::Validator(
        [](std::string& text) {
            std::string why;
            return APackagePathCheck::isValidPackageName(text, why) ? std::string() : why;
        },
        "NAME");
}

bool readableFile(const std::string& path, std::string& error)
{
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (!fs::exists(status)) {
        error = path + ": no such file";
        return false;
    }
    if (fs::is_directory(status)) {
        error = path + " is a folder, not a file";
        return false;
    }
    if (::access(path.c_str(), R_OK) != 0) {
        error = path + " cannot be read: " + std::strerror(errno);
        return false;
    }
    return true;
}

bool writableFile(const std::string& path, std::string& error)
{
    std::error_code ec;
    if (fs::is_directory(path, ec)) {
        error = path + " is a folder, not a file";
        return false;
    }
    const fs::path folder = fs::path(path).parent_path();
    if (!fs::is_directory(folder, ec)) {
        error = "cannot write " + path + ": the folder " + folder.string() + " does not exist";
        return false;
    }
    return canWriteInto(folder, error);
}

bool usableFolder(const std::string& path, std::string& error)
{
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (fs::exists(status) && !fs::is_directory(status)) {
        error = path + " is a file, not a folder";
        return false;
    }
    if (fs::exists(status))
        return canWriteInto(path, error);
    return canWriteInto(existingParent(path), error);
}

MadeFolders::~MadeFolders()
{
    std::error_code ec;
    for (auto it = m_made.rbegin(); it != m_made.rend(); ++it)
        fs::remove(*it, ec);  // only while empty: what a command wrote there stays
}

bool MadeFolders::make(const fs::path& path, std::string& error)
{
    std::vector<fs::path> missing;
    std::error_code ec;
    for (fs::path at = path; !at.empty() && !fs::exists(at, ec); at = at.parent_path()) {
        missing.insert(missing.begin(), at);
        if (at == at.parent_path())
            break;
    }
    for (const fs::path& folder : missing) {
        if (!fs::create_directory(folder, ec) && ec) {
            error = "cannot make the folder " + folder.string() + ": " + ec.message();
            return false;
        }
        m_made.push_back(folder);
    }
    if (!fs::is_directory(path, ec)) {
        error = path.string() + " is a file, not a folder";
        return false;
    }
    return true;
}

}  // namespace HostChecks
