/*
 * Implements AString's text operations over its std::string. Out-of-range positions and counts,
 * and null pointers, turn into empty results, -1 or no change rather than errors. Formatting goes
 * through one two-pass vformat helper, and LoadStringA takes its text from the registered tables
 * through AStringTable::find.
 */
#include "host/core/AString.h"

#include "host/core/AStringTable.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {

std::string vformat(const char* format, va_list args)
{
    if (!format)
        return {};
    va_list sizing;
    // The sizing call consumes its va_list, so it works on a copy and leaves the original for the
    // real write.
    va_copy(sizing, args);
    int needed = std::vsnprintf(nullptr, 0, format, sizing);
    va_end(sizing);
    // A negative result (an encoding error) or zero leaves the output empty.
    if (needed <= 0)
        return {};
    // One extra byte holds the terminator vsnprintf writes; the resize below drops it.
    std::string out(static_cast<size_t>(needed) + 1, '\0');
    std::vsnprintf(out.data(), out.size(), format, args);
    out.resize(static_cast<size_t>(needed));
    return out;
}

int clampIndex(int value, int size)
{
    return std::clamp(value, 0, size);
}

}  // namespace

AString::AString(const char* text, int length)
{
    // strnlen stops at the first NUL within length, so ("abc", 10) stores just "abc".
    if (text && length > 0)
        m_text.assign(text, strnlen(text, static_cast<size_t>(length)));
}

AString::AString(char c, int count)
{
    if (count > 0)
        m_text.assign(static_cast<size_t>(count), c);
}

char AString::GetAt(int index) const
{
    if (index < 0 || index >= GetLength())
        return '\0';
    return m_text[static_cast<size_t>(index)];
}

void AString::SetAt(int index, char c)
{
    if (index >= 0 && index < GetLength())
        m_text[static_cast<size_t>(index)] = c;
}

int AString::Replace(const char* from, const char* to)
{
    // An empty needle would match at every position and the loop would never end.
    if (!from || !*from)
        return 0;
    const std::string_view needle(from);
    const std::string_view replacement(to ? to : "");
    int count = 0;
    size_t pos = 0;
    while ((pos = m_text.find(needle, pos)) != std::string::npos) {
        m_text.replace(pos, needle.size(), replacement);
        // Skipping past the inserted text keeps it from being searched again: replacing "a" by
        // "aa" in "aa" gives "aaaa" and returns 2.
        pos += replacement.size();
        ++count;
    }
    return count;
}

int AString::Replace(char from, char to)
{
    int count = 0;
    for (char& c : m_text) {
        if (c == from) {
            c = to;
            ++count;
        }
    }
    return count;
}

int AString::Find(const char* what, int start) const
{
    if (!what || start < 0 || start > GetLength())
        return -1;
    size_t pos = m_text.find(what, static_cast<size_t>(start));
    return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

int AString::Find(char what, int start) const
{
    if (start < 0 || start > GetLength())
        return -1;
    size_t pos = m_text.find(what, static_cast<size_t>(start));
    return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

int AString::ReverseFind(char what) const
{
    size_t pos = m_text.rfind(what);
    return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

AString AString::Left(int count) const
{
    return AString(m_text.substr(0, static_cast<size_t>(clampIndex(count, GetLength()))));
}

AString AString::Mid(int first) const
{
    return AString(m_text.substr(static_cast<size_t>(clampIndex(first, GetLength()))));
}

AString AString::Mid(int first, int count) const
{
    const int start = clampIndex(first, GetLength());
    // Example: "hello".Mid(3, 10) starts at 3 and clamps the count to the 2 characters left,
    // giving "lo".
    const int n = clampIndex(count, GetLength() - start);
    return AString(m_text.substr(static_cast<size_t>(start), static_cast<size_t>(n)));
}

AString AString::Right(int count) const
{
    const int n = clampIndex(count, GetLength());
    // Example: "hello".Right(3) takes substr(2), "llo"; a count above the length returns the whole
    // text.
    return AString(m_text.substr(static_cast<size_t>(GetLength() - n)));
}

void AString::MakeUpper()
{
    // The cast to unsigned char keeps bytes above 127 within the range the ctype functions accept.
    for (char& c : m_text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

void AString::MakeLower()
{
    for (char& c : m_text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

void AString::TrimLeft()
{
    size_t n = 0;
    while (n < m_text.size() && std::isspace(static_cast<unsigned char>(m_text[n])))
        ++n;
    m_text.erase(0, n);
}

void AString::TrimRight()
{
    while (!m_text.empty() && std::isspace(static_cast<unsigned char>(m_text.back())))
        m_text.pop_back();
}

int AString::Compare(const char* other) const
{
    // A null other compares as the empty string.
    return std::strcmp(m_text.c_str(), other ? other : "");
}

int AString::CompareNoCase(const char* other) const
{
    return strcasecmp(m_text.c_str(), other ? other : "");
}

void AString::Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // The new text is built in a separate string first, so an argument pointing at this string's
    // own text is read before that text is replaced.
    m_text = vformat(format, args);
    va_end(args);
}

AString AString::format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    AString out(vformat(format, args));
    va_end(args);
    return out;
}

int AString::LoadStringA(unsigned id)
{
    const char* text = AStringTable::find(id);
    m_text = text ? text : "";
    // The text is emptied when id is not found, so an earlier value never survives a failed load.
    return text ? 1 : 0;
}

AString AString::loadString(unsigned id)
{
    AString s;
    s.LoadStringA(id);
    return s;
}
