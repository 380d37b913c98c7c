/*
 * Collects name and version pairs for six libraries. Where the library has a call for its version,
 * that call's answer is used. Otherwise the compile-time macro is used and marked "(built with)".
 */
#include "host/formats/LibraryVersions.h"

#include <gsf/gsf-utils.h>
#include <lcms2.h>
#include <png.h>
#include <tiffio.h>

#include <cstdio>
#include <cstring>
// jpeglib.h needs FILE and size_t declared before it.
#include <jpeglib.h>

namespace {

std::string dotted(int major, int minor, int micro)
{
    return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(micro);
}

// "LIBTIFF, Version 4.5.0\nCopyright ..." gives "4.5.0".
std::string tiffVersion()
{
    std::string text = TIFFGetVersion();
    const std::string marker = "Version ";
    size_t start = text.find(marker);
    // Without the marker, the text's whole first line stands as the version.
    if (start == std::string::npos)
        return text.substr(0, text.find('\n'));
    start += marker.size();
    return text.substr(start, text.find_first_of(" \n", start) - start);
}

// LittleCMS encodes 2.14 as 2140 and 2.16.1 as 2161.
std::string lcmsVersion()
{
    int encoded = cmsGetEncodedCMMversion();
    // For 2161: 2161 / 1000 gives 2, and 2161 % 1000 / 10 gives 16. The last digit, 1, is added
    // only when it is not 0.
    std::string version = std::to_string(encoded / 1000) + "." + std::to_string(encoded % 1000 / 10);
    if (encoded % 10)
        version += "." + std::to_string(encoded % 10);
    return version;
}

}  // namespace

namespace LibraryVersions {

std::vector<Library> loaded()
{
    // The macro is split as major * 1000000 + minor * 1000 + micro, so 2001005 gives "2.1.5".
    const int jpeg = LIBJPEG_TURBO_VERSION_NUMBER;
    return {
        {"libtiff", tiffVersion()},
        {"libpng", png_get_libpng_ver(nullptr)},
        {"libjpeg-turbo", dotted(jpeg / 1000000, jpeg / 1000 % 1000, jpeg % 1000) + " (built with)"},
        {"LittleCMS", lcmsVersion()},
        {"libexif", GXV_LIBEXIF_VERSION " (built with)"},
        {"libgsf", dotted(libgsf_major_version, libgsf_minor_version, libgsf_micro_version)},
    };
}

}  // namespace LibraryVersions
