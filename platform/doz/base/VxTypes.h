// Basic value types shared by every part of the lenticular library.
#pragma once

#include "status/Status.h"

#include <string>

namespace vx_doz {

// Result of every library call: 0 is success, any other value failure. Callers never
// tell failure values apart; the reason is in the failing object's last-error text.
using VxStatus = int;

constexpr VxStatus kVxOk = 0;
constexpr VxStatus kVxFailed = 1;

// Inside the library a call returns a gxv::Status; the classes callers see turn it into the
// VxStatus of their face here, with a failure's reason (a cancel's too) as their last-error text.
inline VxStatus vxStatusOf(const gxv::Status& status, std::string& lastError)
{
    if (status.isOk())
        return kVxOk;
    lastError = status.reason();
    return kVxFailed;
}

// Pixel layout of a package's views.
enum ImageFormat : int {
    kFormatRGB = 1,     // 3 bytes a pixel: R, G, B
    kFormatRGBMask = 2  // 4 bytes a pixel: R, G, B, then the mask byte
};

// What a package may do: a plain package gains and loses views at will; a package with
// depth (made by flattening a composition) has a fixed size and view count, plus the
// near and far depth of its scene.
enum PackageType : int {
    kPackagePlain = 1,
    kPackageWithDepth = 2
};

// Bytes a pixel of a view in the given format; 0 for a format we do not know.
inline int bytesPerPixel(ImageFormat format)
{
    switch (format) {
    case kFormatRGB:
        return 3;
    case kFormatRGBMask:
        return 4;
    }
    return 0;
}

}  // namespace vx_doz
