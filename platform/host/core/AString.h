// AString: the host's text value. ANSI bytes in a std::string, with the classic CString
// surface the module is written against: implicit const char* in and out, Format, and
// LoadStringA from the string tables that loaded modules register (AStringTable).
#pragma once

#include <concepts>
#include <cstddef>
#include <string>
#include <string_view>

class AString {
public:
    AString() = default;
    AString(const char* text) : m_text(text ? text : "") {}
    AString(const char* text, int length);
    AString(const std::string& text) : m_text(text) {}
    AString(std::string&& text) : m_text(std::move(text)) {}
    AString(std::string_view text) : m_text(text) {}
    AString(char c, int count = 1);

    // Read access in the three forms callers need; the pointer lives until the next change.
    const char* c_str() const { return m_text.c_str(); }
    operator const char*() const { return m_text.c_str(); }
    const std::string& str() const { return m_text; }
    operator const std::string&() const { return m_text; }

    int GetLength() const { return static_cast<int>(m_text.size()); }
    bool IsEmpty() const { return m_text.empty(); }
    void Empty() { m_text.clear(); }

    // Character access; an index outside the text yields '\0' instead of reading past the end.
    char GetAt(int index) const;
    void SetAt(int index, char c);
    template <std::integral I>
    char operator[](I index) const
    {
        return GetAt(static_cast<int>(index));
    }

    // Replaces every occurrence of from by to; returns how many were replaced.
    int Replace(const char* from, const char* to);
    int Replace(char from, char to);
    // First position of what at or after start, or -1.
    int Find(const char* what, int start = 0) const;
    int Find(char what, int start = 0) const;
    int ReverseFind(char what) const;

    // Substrings; counts and positions are clamped to the text, never out of range.
    AString Left(int count) const;
    AString Mid(int first) const;
    AString Mid(int first, int count) const;
    AString Right(int count) const;

    void MakeUpper();
    void MakeLower();
    void TrimLeft();
    void TrimRight();
    void Trim()
    {
        TrimRight();
        TrimLeft();
    }

    // Case-sensitive and case-insensitive three-way comparisons (<0, 0, >0).
    int Compare(const char* other) const;
    int CompareNoCase(const char* other) const;

    // printf-style formatting; sized with vsnprintf, so any length is safe.
    void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
    static AString format(const char* format, ...) __attribute__((format(printf, 1, 2)));

    // Sets the text from the registered string tables; non-zero when id was found. When it is
    // not found the text is left empty.
    int LoadStringA(unsigned id);
    // The text of id from the registered string tables, or an empty string.
    static AString loadString(unsigned id);

    AString& operator+=(const AString& other)
    {
        m_text += other.m_text;
        return *this;
    }
    AString& operator+=(const char* other)
    {
        if (other)
            m_text += other;
        return *this;
    }
    AString& operator+=(char c)
    {
        m_text += c;
        return *this;
    }

    friend AString operator+(const AString& a, const AString& b) { return AString(a.m_text + b.m_text); }
    friend AString operator+(const AString& a, const char* b)
    {
        AString r(a);
        r += b;
        return r;
    }
    friend AString operator+(const char* a, const AString& b)
    {
        AString r(a);
        r += b;
        return r;
    }
    friend AString operator+(const AString& a, char b)
    {
        AString r(a);
        r += b;
        return r;
    }

    friend bool operator==(const AString& a, const AString& b) { return a.m_text == b.m_text; }
    friend bool operator==(const AString& a, const char* b) { return a.m_text == (b ? b : ""); }
    friend bool operator==(const AString& a, const std::string& b) { return a.m_text == b; }
    friend bool operator<(const AString& a, const AString& b) { return a.m_text < b.m_text; }

private:
    std::string m_text;
};

template <>
struct std::hash<AString> {
    size_t operator()(const AString& s) const noexcept { return std::hash<std::string>()(s.str()); }
};
