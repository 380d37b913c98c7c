// WinText: the two Windows text conversions that the storage calls need. Multibyte text is
// UTF-8 here, whatever code page is named; WCHAR is the platform's wchar_t, one code point each.
#pragma once

#include "win/WinTypes.h"

#include <cstddef>
#include <string>

inline constexpr UINT CP_ACP = 0;
inline constexpr UINT CP_UTF8 = 65001;
inline constexpr DWORD MB_ERR_INVALID_CHARS = 0x8;

// Converts srcLength bytes of text (-1: up to and including the terminating zero) to wide
// characters. With wideLength 0 returns the number needed; otherwise the number written, or 0 with
// ERROR_INSUFFICIENT_BUFFER. Malformed input becomes U+FFFD, or fails with
// ERROR_NO_UNICODE_TRANSLATION under MB_ERR_INVALID_CHARS.
int MultiByteToWideChar(UINT codePage, DWORD flags, const char* text, int srcLength, WCHAR* wide,
                        int wideLength);

// The reverse: wide characters (-1: zero-terminated) to UTF-8. The default-character arguments are
// accepted for the Windows signature and not used: every code point has a UTF-8 form.
int WideCharToMultiByte(UINT codePage, DWORD flags, const WCHAR* wide, int srcLength, char* text,
                        int textLength, const char* defaultChar, BOOL* usedDefaultChar);

// How many UTF-16 code units the zero-terminated wide text takes (surrogate pairs count two).
std::size_t utf16Length(const WCHAR* wide);

// Appends the UTF-8 form of one code point; a surrogate or a value beyond U+10FFFF becomes
// U+FFFD. The one encoder of the tree: the host's archives use it too.
void appendUtf8(char32_t c, std::string& out);
