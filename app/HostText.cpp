/*
 * Turns doubles into the shortest text that reads back exactly, recovers single-precision settings
 * as typed, escapes each printed line, and gives commands their one failure path to stderr with
 * exit code 1.
 */
#include "HostText.h"

#include "package/APackagePathCheck.h"

#include "host/progress/AProgressReporter.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace HostText {

std::string number(double value)
{
    char text[64];
    // Tries 6 significant digits and adds one until the text parses back to the same double. 600
    // and 14.95 stop at 6; 0.1 + 0.2 needs 17, which always round-trips a double.
    for (int digits = 6; digits <= 17; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, value);
        if (std::strtod(text, nullptr) == value)
            break;
    }
    return text;
}

double asEntered(double stored)
{
    // The shortest decimal that gives back the float, read back as a double.
    char text[64];
    // to_chars on a float writes the shortest text that reads back as that float. If parsing
    // fails, value stays as stored.
    auto written = std::to_chars(text, text + sizeof text, static_cast<float>(stored));
    double value = stored;
    std::from_chars(text, written.ptr, value);
    return value;
}

std::string shown(const std::string& text)
{
    return APackagePathCheck::shown(text);
}

std::string shownLines(const std::string& text)
{
    std::string lines;
    // The <= bound runs one last pass after a final newline. "a\nb\n" gives "a\nb\n" with an empty
    // last line, and empty text still passes through shown() once.
    for (size_t start = 0; start <= text.size();) {
        const size_t end = std::min(text.find('\n', start), text.size());
        lines += shown(text.substr(start, end - start)) + (end < text.size() ? "\n" : "");
        start = end + 1;
    }
    return lines;
}

int fail(const std::string& message)
{
    std::cerr << "gxhost: " << shownLines(message) << "\n";
    return 1;
}

int fail(const gxv::Status& status)
{
    return fail(status.reason());
}

gxv::Status stopped(AProgressReporter& progress, std::string reason)
{
    // Cancellation is checked only once the work has already stopped.
    return progress.checkCancel() ? gxv::Status::cancelled() : gxv::Status::failure(std::move(reason));
}

}  // namespace HostText
