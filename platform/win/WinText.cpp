/*
 * Converts between UTF-8 and wide text with the shapes of the two Windows calls.
 * MultiByteToWideChar decodes through decodeOne, one code point to a WCHAR, and
 * WideCharToMultiByte encodes each WCHAR through appendUtf8. Both build the whole result before
 * touching the caller's buffer, so a zero output length only measures and a buffer that is too
 * small receives nothing. Malformed input becomes U+FFFD unless MB_ERR_INVALID_CHARS asks for
 * failure.
 */
#include "win/WinText.h"

#include "win/WinLastError.h"

#include <string>

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one UTF-8 sequence at text[i], advancing i; returns false for a malformed one
// (overlong forms, surrogates and values above U+10FFFF included).
bool decodeOne(const unsigned char* text, std::size_t size, std::size_t& i, char32_t& out)
{
    const unsigned char lead = text[i];
    int extra = 0;
    char32_t value = 0;
    if (lead < 0x80) {
        out = lead;
        ++i;
        return true;
    }
    // The lead byte's top bits give the number of continuation bytes and its low bits start the
    // value; a stray continuation byte or any byte from 0xF8 up falls to the else.
    if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        value = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        value = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        value = lead & 0x07;
    } else {
        ++i;
        return false;
    }
    for (int k = 1; k <= extra; ++k) {
        // Stops at the offending byte so that it is read again as the next lead: "\xC3A" yields
        // one failure and then 'A'.
        if (i + k >= size || (text[i + k] & 0xC0) != 0x80) {
            i += k;
            return false;
        }
        // Example: E2 82 AC gives ((0x2 << 6 | 0x02) << 6) | 0x2C = 0x20AC.
        value = (value << 6) | (text[i + k] & 0x3F);
    }
    i += extra + 1;
    // i has already passed the whole sequence. An overlong form decodes below the least value its
    // length needs: C0 80 gives 0, under 0x80, and is refused.
    static const char32_t minimum[] = {0, 0x80, 0x800, 0x10000};
    if (value < minimum[extra] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return false;
    out = value;
    return true;
}

}  // namespace

void appendUtf8(char32_t c, std::string& out)
{
    // Replaced before the length tests, so such a value is written as U+FFFD's three bytes.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        c = kReplacement;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        // Example: U+1F600 becomes F0 9F 98 80.
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

int MultiByteToWideChar(UINT, DWORD flags, const char* text, int srcLength, WCHAR* wide, int wideLength)
{
    // Zero length, lengths below -1, and an output length without a buffer are refused before any
    // byte is read.
    if (!text || srcLength == 0 || srcLength < -1 || wideLength < 0 || (wideLength > 0 && !wide))
        return failWith(ERROR_INVALID_PARAMETER, 0);
    const std::size_t size =
        srcLength == -1 ? std::char_traits<char>::length(text) + 1 : static_cast<std::size_t>(srcLength);
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    std::wstring decoded;
    for (std::size_t i = 0; i < size;) {
        char32_t c = 0;
        // decodeOne advances i on every path, so the loop ends even on bad bytes.
        if (!decodeOne(bytes, size, i, c)) {
            if (flags & MB_ERR_INVALID_CHARS)
                return failWith(ERROR_NO_UNICODE_TRANSLATION, 0);
            c = kReplacement;
        }
        decoded += static_cast<WCHAR>(c);
    }
    // With wideLength 0 nothing is written and the count needed is returned; under
    // MB_ERR_INVALID_CHARS a bad sequence still fails first.
    if (wideLength == 0)
        return static_cast<int>(decoded.size());
    if (decoded.size() > static_cast<std::size_t>(wideLength))
        return failWith(ERROR_INSUFFICIENT_BUFFER, 0);
    // No terminating zero is added beyond the one the source length included.
    decoded.copy(wide, decoded.size());
    return static_cast<int>(decoded.size());
}

int WideCharToMultiByte(UINT, DWORD, const WCHAR* wide, int srcLength, char* text, int textLength,
                        const char*, BOOL* usedDefaultChar)
{
    if (!wide || srcLength == 0 || srcLength < -1 || textLength < 0 || (textLength > 0 && !text))
        return failWith(ERROR_INVALID_PARAMETER, 0);
    // No default character is ever substituted, so this is only ever cleared.
    if (usedDefaultChar)
        *usedDefaultChar = FALSE;
    const std::size_t size =
        srcLength == -1 ? std::char_traits<WCHAR>::length(wide) + 1 : static_cast<std::size_t>(srcLength);
    std::string encoded;
    for (std::size_t i = 0; i < size; ++i)
        appendUtf8(static_cast<char32_t>(wide[i]), encoded);
    if (textLength == 0)
        return static_cast<int>(encoded.size());
    if (encoded.size() > static_cast<std::size_t>(textLength))
        return failWith(ERROR_INSUFFICIENT_BUFFER, 0);
    encoded.copy(text, encoded.size());
    return static_cast<int>(encoded.size());
}

std::size_t utf16Length(const WCHAR* wide)
{
    std::size_t units = 0;
    // A null pointer gives 0; a unit above 0xFFFF needs a surrogate pair in UTF-16, so U+1F600
    // counts 2.
    for (; wide && *wide; ++wide)
        units += static_cast<char32_t>(*wide) > 0xFFFF ? 2 : 1;
    return units;
}
