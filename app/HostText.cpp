#include "HostText.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace HostText {

std::string number(double value)
{
    char text[64];
    for (int digits = 6; digits <= 17; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, value);
        if (std::strtod(text, nullptr) == value)
            break;
    }
    return text;
}

int fail(const std::string& message)
{
    std::cerr << "gxhost: " << message << "\n";
    return 1;
}

}  // namespace HostText
