/*
 * Parses filter strings into description and pattern pairs with a small splitter that keeps empty
 * fields.
 */
#include "mfc/FileDialogRequest.h"

namespace {

std::vector<std::string> split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            return parts;
        start = end + 1;
    }
}

}  // namespace

std::vector<FileFilter> parseFileFilter(const char* filter)
{
    std::vector<FileFilter> filters;
    if (!filter)
        return filters;
    const std::vector<std::string> fields = split(filter, '|');
    // Only whole pairs are read: "Text|*.a;*.b|All Files (*.*)|*.*||" splits into six fields, and
    // the third pair stops the loop at its empty description, giving two filters.
    for (std::size_t i = 0; i + 1 < fields.size(); i += 2) {
        if (fields[i].empty() || fields[i + 1].empty())
            break;
        FileFilter entry{fields[i], {}};
        // Empty patterns, as in "*.a;;*.b", are skipped.
        for (const std::string& pattern : split(fields[i + 1], ';'))
            if (!pattern.empty())
                entry.patterns.push_back(pattern);
        filters.push_back(std::move(entry));
    }
    return filters;
}
