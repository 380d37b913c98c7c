// VXPWideText: the program's multibyte text as the wide text that the storage calls take.
#pragma once

#include "win/WinText.h"

#include <string>

// The wide form of text; empty when text is empty or cannot be converted.
inline std::wstring vxpWideText(const std::string& text)
{
    if (text.empty())
        return {};
    const int size = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
    if (size <= 1)
        return {};
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    if (MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, wide.data(), size) != size)
        return {};
    wide.resize(static_cast<std::size_t>(size - 1));
    return wide;
}
