// WebAssets: the page's files (app/web), built into gxhost.
#pragma once

#include <cstddef>
#include <string>

struct WebAsset {
    const char* name;  // the file name, as the page asks for it
    const char* contentType;
    const unsigned char* data;
    std::size_t size;
};

// The asset of that name, or null.
const WebAsset* findWebAsset(const std::string& name);
